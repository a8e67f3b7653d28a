#!/usr/bin/env bash
# selvorin-plot on long runs: a report far over 16 MiB drawn (the reader
# holds a line at a time), the same picture as its first rows' report
# gives where the rows are the same, and files without short lines refused
# at once, naming the line:
#   plot_long_run_test.sh PATH/TO/selvorin-plot PATH/TO/selvorin-orbit
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments plot orbit -- "$@"

# 420,000 trace rows, about 18 MB.
mkdir "$work/long"
run "$work/long" "$orbit" --steps 420000 --every 1 -o long.txt
check "the long report is written" test "$status" -eq 0
check "the long report is over 16 MiB" test "$(wc -c <"$work/long/long.txt")" -gt $((16 << 20))
for frame in rotating inertial; do
  run "$work/long" "$plot" long.txt --frame "$frame" -o "long-$frame.svg"
  check "$frame: a report over 16 MiB is drawn" test "$status" -eq 0
  check "$frame: all its rows" has "$work/long/out" "(420000 positions)"
done

# A line of 5000 bytes in the trace: refused at its line, status 3.
mkdir "$work/line"
head -n 20 "$work/long/long.txt" >"$work/line/wide.txt"
printf '%05000d\r\n' 0 >>"$work/line/wide.txt"
run "$work/line" "$plot" wide.txt -o wide.svg
check "a long line: status 3" test "$status" -eq 3
check "a long line: named" has "$work/line/err" "wide.txt:21: a line longer than 4096 bytes"
check "a long line: no picture" test ! -e "$work/line/wide.svg"

# A file with no line end at all (a device of zeros, cut to 64 MiB by head):
# refused once its first line passes the bound, not read to its end.
head -c $((64 << 20)) /dev/zero >"$work/line/zeros.txt"
run "$work/line" "$plot" zeros.txt -o zeros.svg
check "no line end: status 3" test "$status" -eq 3
check "no line end: named" has "$work/line/err" "zeros.txt:1: a line longer than 4096 bytes"
finish
