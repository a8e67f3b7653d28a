#!/usr/bin/env bash
# selvorin-orbit's report and CSV when one write fails half way (strace makes
# it fail with ENOSPC): a file is not replaced by a broken one (an older file
# of its name stays, and no temporary file is left), standard output ends
# where it broke, a prefix of the whole with nothing after the failed block;
# the other file is whole.
#   orbit_write_failure_test.sh PATH/TO/selvorin-orbit
# Skipped (status 77) where strace cannot run.
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program -- "$@"

if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "strace cannot run here: skipped"
  exit 77
fi
# LeakSanitizer cannot work under a tracer: it would end a sanitized build's
# run with its own error instead of the run's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The whole files, and the run's writes in order as "FD SIZE" lines, from
# runs that fail none: the report and the CSV in files, and the report on
# standard output.
mkdir "$work/whole"
(cd "$work/whole" && strace -o "$work/writes" -e trace=write -e signal=none \
  "$program" -o report.txt --csv state.csv </dev/null 2>/dev/null &&
  strace -o "$work/writes-out" -e trace=write -e signal=none "$program" >out </dev/null)
sed -n 's/^write(\([0-9]*\), .*= \([0-9]*\)$/\1 \2/p' "$work/writes" >"$work/order"
sed -n 's/^write(\([0-9]*\), .*= \([0-9]*\)$/\1 \2/p' "$work/writes-out" >"$work/order-out"
# The report is opened first (the lower descriptor), the CSV next.
read -r report_fd csv_fd < <(awk '$1 > 2 { print $1 }' "$work/order" | sort -nu | tr '\n' ' ')

# nth_write ORDER FD N: the number among all writes of FD's Nth write.
nth_write() { awk -v fd="$2" -v n="$3" '$1 == fd && ++k == n { print NR; exit }' "$1"; }
# written_before ORDER FD N: the bytes FD's writes before its Nth put out.
written_before() {
  awk -v fd="$2" -v n="$3" '$1 == fd && ++k < n { s += $2 } END { print s + 0 }' "$1"
}

# Each case: its name, the descriptor whose write fails and which of its
# writes, the file that breaks and the whole one, the other file and its
# whole, the message.
csv_writes=$(awk -v fd="$csv_fd" '$1 == fd' "$work/order" | wc -l)
cases=(
  "the report's second write|$report_fd|2|report.txt|state.csv|the report report.txt"
  "the CSV's second write|$csv_fd|2|state.csv|report.txt|the CSV state.csv"
  "the CSV's last write|$csv_fd|$csv_writes|state.csv|report.txt|the CSV state.csv"
  "the report's second write on standard output|1|2|out||the report standard output"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name fd n file other message <<<"$row"
  dir=$work/case$fd-$n
  mkdir "$dir"
  if [ "$fd" = 1 ]; then
    order=$work/order-out
    args=()
  else
    order=$work/order
    args=(-o report.txt --csv state.csv)
  fi
  [ "$fd" = 1 ] || printf 'older\n' >"$dir/$file"
  (cd "$dir" && strace -o /dev/null -e trace=write -e signal=none \
    -e inject=write:error=ENOSPC:when="$(nth_write "$order" "$fd" "$n")" \
    "$program" "${args[@]}" </dev/null >out 2>err)
  check "$name: status 2" test $? -eq 2
  check "$name: the message" test "$(cat "$dir/err")" = \
    "selvorin-orbit: cannot write $message: No space left on device"
  if [ "$fd" = 1 ]; then
    size=$(written_before "$order" "$fd" "$n")
    check "$name: standard output ends where it broke ($size bytes)" \
      test "$(wc -c <"$dir/$file")" -eq "$size"
    check "$name: what it holds is the whole file's start" \
      cmp -s "$dir/$file" <(head -c "$size" "$work/whole/$file")
  else
    check "$name: the older file stays" test "$(cat "$dir/$file")" = older
    check "$name: no temporary file left" test "$(ls -A "$dir" | tr '\n' ' ')" = \
      "err out report.txt state.csv "
  fi
  [ -z "$other" ] ||
    check "$name: the other file is whole" cmp -s "$dir/$other" "$work/whole/$other"
done

finish
