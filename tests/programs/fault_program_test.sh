#!/usr/bin/env bash
# The fault path as a process meets it: for each fault, status 3, exactly
# the two lines on standard error (the first ending as the platform's text
# streams end a line), and nothing of the buffered console written out.
#   fault_program_test.sh PATH/TO/fault_probe lf|crlf
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments probe line_end -- "$@"
case $line_end in
  lf) newline='\n' ;;
  crlf) newline='\r\n' ;;
  *) echo "usage: fault_program_test.sh PROBE lf|crlf" >&2; exit 2 ;;
esac

for fault in 'invalid:Stack fault' 'divide:Divide by 0' 'overflow:Overflow'; do
  kind=${fault%%:*}
  name=${fault#*:}
  printf "Floating point error: %s.${newline}Abnormal program termination\r\n" "$name" >"$work/want"
  (cd "$work" && "$probe" "$kind" >out 2>err)
  check "$kind: status 3" test $? -eq 3
  check "$kind: the bytes on standard error" cmp -s "$work/err" "$work/want"
  check "$kind: the buffered console is not written out" test ! -s "$work/out"
done

# Without a fault the probe runs through: the checks above can tell.
(cd "$work" && "$probe" none >out 2>err)
check "no fault: status 0" test $? -eq 0
check "no fault: the console is written out" grep -q 'no fault: 0' "$work/out"

finish
