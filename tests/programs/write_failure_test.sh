#!/usr/bin/env bash
# A write that fails half way (strace makes one write fail with ENOSPC): the
# report, or the console written to a file, must end where it broke, a
# prefix of the whole file with nothing after the failed block.
#   write_failure_test.sh PATH/TO/selvorin DIR/WITH/REFERENCE
# Skipped (status 77) where strace cannot run.
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program reference -- "$@"
golden=$reference/selvorin.txt

if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "strace cannot run here: skipped"
  exit 77
fi
# LeakSanitizer cannot work under a tracer: it would end a sanitized build's
# run with its own error instead of the run's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The console: every progress line, and "Program done." when the report was
# written whole.
for ((i = 10; i <= 10000; i += 10)); do printf 'at i = %d\n' "$i"; done >"$work/progress"
{ cat "$work/progress"; printf 'Program done.\n'; } >"$work/console.want"

# The run's writes in order, as "FD SIZE" lines, from a run that fails none.
mkdir "$work/plain"
(cd "$work/plain" && strace -o "$work/writes" -e trace=write -e signal=none \
  "$program" </dev/null >console 2>/dev/null)
sed -n 's/^write(\([0-9]*\), .*= \([0-9]*\)$/\1 \2/p' "$work/writes" >"$work/order"

# nth_write FD N: the number among all writes of FD's Nth write.
nth_write() { awk -v fd="$1" -v n="$2" '$1 == fd && ++k == n { print NR; exit }' "$work/order"; }
# written_before FD N: the bytes FD's writes before its Nth put out.
written_before() { awk -v fd="$1" -v n="$2" '$1 == fd && ++k < n { s += $2 } END { print s + 0 }' "$work/order"; }
report_fd=$(awk '$1 > 2 { print $1; exit }' "$work/order")

# Each case: name, the descriptor whose write fails, which of its writes,
# the status, and the message.
cases=(
  "the report's second write|$report_fd|2|1|selvorin: cannot write the report selvorin.txt: No space left on device"
  "the report's last write|$report_fd|$(awk -v fd="$report_fd" '$1 == fd' "$work/order" | wc -l)|1|selvorin: cannot write the report selvorin.txt: No space left on device"
  "the console's first write|1|1|2|selvorin: cannot write to standard output: No space left on device"
  "the console's second write|1|2|2|selvorin: cannot write to standard output: No space left on device"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name fd n status message <<<"$row"
  dir=$work/case$fd-$n
  mkdir "$dir"
  when=$(nth_write "$fd" "$n")
  (cd "$dir" && strace -o /dev/null -e trace=write -e signal=none \
    -e inject=write:error=ENOSPC:when="$when" "$program" </dev/null >console 2>err)
  check "$name: status $status" test $? -eq "$status"
  check "$name: the message" test "$(cat "$dir/err")" = "$message"
  if [ "$fd" = 1 ]; then
    file=$dir/console whole=$work/console.want other=$dir/selvorin.txt other_whole=$golden
  else
    file=$dir/selvorin.txt whole=$golden other=$dir/console other_whole=$work/progress
  fi
  size=$(written_before "$fd" "$n")
  check "$name: the file ends where it broke ($size bytes)" test "$(wc -c <"$file")" -eq "$size"
  check "$name: what it holds is the whole file's start" cmp -s "$file" <(head -c "$size" "$whole")
  check "$name: the other file is whole" cmp -s "$other" "$other_whole"
done

finish
