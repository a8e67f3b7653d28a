# Shared by the shell tests of the built programs: source it, call check for
# each expectation, and end with finish.
failures=0
passes=0

check() {  # check NAME COMMAND...: one expectation
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAIL: $name"
    failures=$((failures + 1))
  fi
}

finish() {  # the closing line, and the status of the whole test
  echo "$passes passed, $failures failed"
  test "$failures" -eq 0
}
