# Shared by the shell tests of the built programs. A test sources it, names
# its arguments with arguments, calls check for each expectation, and ends
# with finish. A program under test may be a launcher that starts it under
# an emulator (qemu-user, Wine, Node.js): the tests start each program only
# by the path they are given.
failures=0
passes=0

# The scratch folder, made at once and removed at the end with all that the
# test left in it (read-only folders included).
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

arguments() {  # arguments NAME... -- "$@": each argument into the variable NAME
  local names=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    names+=("$1")
    shift
  done
  shift
  if [ $# -ne ${#names[@]} ]; then
    echo "usage: $(basename "$0") ${names[*]^^}" >&2
    exit 2
  fi
  local name
  for name in "${names[@]}"; do
    printf -v "$name" '%s' "$1"
    shift
  done
}

# run DIR PROGRAM ARGS...: PROGRAM started in DIR with input from /dev/null,
# its output and errors in DIR/out and DIR/err; sets status. A run that
# hangs is stopped after two minutes (status 124).
run() {
  local dir=$1
  shift
  (cd "$dir" && timeout 120 "$@" </dev/null >out 2>err)
  status=$?
}

# has FILE TEXT: FILE holds TEXT; shows the file where it does not.
has() { grep -qF -- "$2" "$1" || { echo "  $1: $(cat "$1")"; return 1; }; }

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
