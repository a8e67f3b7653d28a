#!/usr/bin/env bash
# The built program as a user meets it, in scratch directories:
#   program_test.sh PATH/TO/selvorin DIR/WITH/REFERENCE/selvorin.txt
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program reference -- "$@"
golden=$reference/selvorin.txt

expected_console() {
  for ((i = 10; i <= 10000; i += 10)); do printf 'at i = %d\n' "$i"; done
  printf 'Program done.\n'
}
expected_console >"$work/console.want"

# A normal run: 1000 progress lines, "Program done.", status 0, the report.
mkdir "$work/plain"
(cd "$work/plain" && "$program" </dev/null >out 2>err)
check "normal run exits 0" test $? -eq 0
check "console output" cmp -s "$work/plain/out" "$work/console.want"
check "nothing on standard error" test ! -s "$work/plain/err"
check "report equals the independent reference" cmp -s "$work/plain/selvorin.txt" "$golden"
report=$work/plain/selvorin.txt
check "1029 lines (7 header, 1000 trace, 22 summary)" test "$(wc -l <"$report")" -eq 1029
check "every line ends in CR LF, no other CR" test "$(tr -cd '\r' <"$report" | wc -c)" -eq 1029
check "no bare LF" test "$(grep -c $'\r$' "$report")" -eq 1029
check "ends with the last summary line" test "$(tail -c 24 "$report" | od -An -c | tr -d ' \n')" = "124.85349miles\r\n"

# A second run over a longer leftover file rewrites it from scratch.
mkdir "$work/again"
head -c 200000 /dev/zero | tr '\0' 'x' >"$work/again/selvorin.txt"
(cd "$work/again" && "$program" </dev/null >/dev/null 2>&1)
check "rerun exits 0" test $? -eq 0
check "rerun report equals the reference" cmp -s "$work/again/selvorin.txt" "$golden"

# One character of input ends the wait as end of input does.
mkdir "$work/key"
(cd "$work/key" && printf 'q\n' | "$program" >/dev/null 2>&1)
check "a key ends the run with status 0" test $? -eq 0

# The report cannot be created: a directory stands in its place.
mkdir -p "$work/dir/selvorin.txt"
(cd "$work/dir" && "$program" </dev/null >out 2>err)
status=$?
check "uncreatable report: status 1" test "$status" -eq 1
check "uncreatable report: message names file and reason" \
  grep -q 'selvorin: cannot create the report selvorin.txt: Is a directory' "$work/dir/err"
check "uncreatable report: no stepping" test ! -s "$work/dir/out"
check "uncreatable report: the directory is untouched" test -d "$work/dir/selvorin.txt"

# A read-only directory (root may write anyway: then the run simply succeeds).
mkdir "$work/ro"
chmod a-w "$work/ro"
if ! touch "$work/ro/probe" 2>/dev/null; then
  (cd "$work/ro" && "$program" </dev/null >out 2>"$work/ro.err")
  check "read-only directory: status 1" test $? -eq 1
  check "read-only directory: message" \
    grep -q 'cannot create the report selvorin.txt: Permission denied' "$work/ro.err"
fi

# A full disk: every write of the report is lost, and the run says so.
mkdir "$work/full"
ln -s /dev/full "$work/full/selvorin.txt"
(cd "$work/full" && "$program" </dev/null >out 2>err)
check "full disk: status 1" test $? -eq 1
check "full disk: message" \
  grep -q 'selvorin: cannot write the report selvorin.txt: No space left on device' "$work/full/err"
check "full disk: no 'Program done.'" bash -c "! grep -q 'Program done' '$work/full/out'"

# A console closed early does not cut the report short.
mkdir "$work/pipe"
first=$(cd "$work/pipe" && "$program" </dev/null 2>"$work/pipe.err" | head -1; echo "status=${PIPESTATUS[0]}")
check "closed pipe: head saw the first line" test "${first%%$'\n'*}" = "at i = 10"
check "closed pipe: status 0" test "${first##*$'\n'}" = "status=0"
check "closed pipe: the report is whole" cmp -s "$work/pipe/selvorin.txt" "$golden"
check "closed pipe: nothing on standard error" test ! -s "$work/pipe.err"

# A console that cannot be written (not a closed pipe) is a failure, after
# the report is safe.
mkdir "$work/fullout"
(cd "$work/fullout" && "$program" </dev/null >/dev/full 2>err)
check "full console: status 2" test $? -eq 2
check "full console: message" \
  grep -q 'selvorin: cannot write to standard output: No space left on device' "$work/fullout/err"
check "full console: the report is whole" cmp -s "$work/fullout/selvorin.txt" "$golden"

finish
