#!/usr/bin/env bash
# The run driven into an arithmetic fault, in scratch directories, against an
# independent computation of the same starts (testdata/reference/start_*):
#   fault_test.sh PATH/TO/selvorin_start_from DIR/WITH/REFERENCE
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program reference -- "$@"

# whole_blocks FILE BLOCK: what a stream that put FILE and was never flushed
# leaves: FILE up to its last whole block.
whole_blocks() {
  local size
  size=$(wc -c <"$1")
  head -c $((size / $2 * $2)) "$1"
}

# unflushed WRITTEN FILE BLOCK: WRITTEN is what a stream that put FILE and
# was never flushed leaves of it. A C library that writes in blocks (glibc:
# the probe's first write is a power of two) leaves FILE's whole blocks; one
# that writes a full buffer together with the piece that overflowed it
# (musl: a block and a byte) leaves a beginning of FILE short of it by less
# than a block, and by something where FILE has anything: the fault wrote
# nothing out.
unflushed() {
  local written want
  written=$(wc -c <"$1")
  want=$(wc -c <"$2")
  if (($3 & ($3 - 1))); then
    cmp -s "$1" <(head -c "$written" "$2") && ((want == 0 || (written < want && want - written < $3)))
  else
    cmp -s "$1" <(whole_blocks "$2" "$3")
  fi
}

# progress_before STEP: the progress lines printed before step STEP.
progress_before() {
  for ((i = 10; i < $1; i += 10)); do printf 'at i = %d\n' "$i"; done
}

# The Earth's centre, (-mu, 0), with mu as the run's constants hold it.
mu=$(sed -n 's/^constexpr double earth_moon_mu = \(.*\);$/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../../src/selvorin/constants.hpp")

# Each case: its name, the start (x y vx vy), its reference (stream.txt, all
# the run puts into the report; fault.txt, "STEP NAME" of the fault).
cases=(
  "start at the Earth's centre|-$mu 0 0 0|start_earth"
  "start far out|2e153 0 0 0|start_far"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name start ref <<<"$row"
  read -ra start <<<"$start"
  read -r fault_step fault_name <"$reference/$ref/fault.txt"
  stream=$reference/$ref/stream.txt
  dir=$work/$ref
  mkdir "$dir" "$dir-closed"
  block=$("$program" --block-size "$work/probe")
  progress_before "$fault_step" >"$dir.console"
  printf 'Floating point error: %s.\nAbnormal program termination\r\n' "$fault_name" >"$dir.err-want"

  # Standard output a file.
  (cd "$dir" && "$program" "${start[@]}" </dev/null >"$dir.out" 2>"$dir.err")
  check "$name: status 3" test $? -eq 3
  check "$name: the fault message, to the byte" cmp -s "$dir.err" "$dir.err-want"
  check "$name: no 'Program done.'" bash -c "! grep -q 'Program done' '$dir.out'"
  check "$name: the console's written blocks only" unflushed "$dir.out" "$dir.console" "$block"
  check "$name: the report's written blocks, as computed" \
    unflushed "$dir/selvorin.txt" "$stream" "$block"

  # Standard error closed: the fault message lands in no file.
  (cd "$dir-closed" && "$program" "${start[@]}" </dev/null >"$dir-closed.out" 2>&-)
  check "$name, 2>&-: status 3" test $? -eq 3
  check "$name, 2>&-: the same report" cmp -s "$dir-closed/selvorin.txt" "$dir/selvorin.txt"
  check "$name, 2>&-: the same console" cmp -s "$dir-closed.out" "$dir.out"

  # Standard output a terminal, line-buffered: every progress line before the
  # faulting step is shown (script from util-linux lends one).
  if command -v script >/dev/null; then
    mkdir "$dir-tty"
    (cd "$dir-tty" && script -qec "$(printf '%q ' "$program" "${start[@]}") 2>err" /dev/null \
      </dev/null >"$dir-tty.out")
    check "$name, terminal: status 3" test $? -eq 3
    check "$name, terminal: every progress line to step $fault_step" \
      cmp -s <(tr -d '\r' <"$dir-tty.out") "$dir.console"
    check "$name, terminal: the fault message" cmp -s "$dir-tty/err" "$dir.err-want"
  else
    echo "script (util-linux) not found: the run on a terminal is not tried"
  fi
done

finish
