#!/usr/bin/env bash
# Times the built program end to end against selvorin_same_output, which
# writes the same console lines and a report of the same size and computes
# nothing, and prints the ratio: what the run costs over its output alone.
# Not a test: the figures depend on the machine and its load.
#
#   tools/time-program.sh [BUILD_DIR [RUNS]]     (defaults: build, 50)
#
# With hyperfine installed (Debian: hyperfine) it does the timing; otherwise,
# or with TIMER=loop, bash times the runs itself, the two programs taking
# turns. Console output goes to /dev/null, the reports to a scratch directory.
set -euo pipefail

build=${1:-build}
runs=${2:-50}
program=$build/src/selvorin/selvorin
floor=$build/bench/selvorin_same_output
for exe in "$program" "$floor"; do
  if [ ! -x "$exe" ]; then
    echo "time-program: $exe not built (cmake --build $build; the floor needs Google Benchmark's bench/ directory)" >&2
    exit 1
  fi
done
program=$(realpath "$program")
floor=$(realpath "$floor")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One run first: it must succeed, and its report sets the floor's size.
"$program" </dev/null >/dev/null
bytes=$(wc -c <selvorin.txt)
lines=$(wc -l <selvorin.txt)

# summary NAME MEAN SD MIN (seconds): one aligned line in milliseconds.
summary() {
  awk -v name="$1" -v mean="$2" -v sd="$3" -v min="$4" 'BEGIN {
    printf "%-22s mean %8.3f ms +- %6.3f ms   min %8.3f ms\n", name, mean * 1e3, sd * 1e3, min * 1e3 }'
}

if [ "${TIMER:-}" != loop ] && command -v hyperfine >/dev/null; then
  timer="hyperfine, $runs runs each after 5 warm-up runs"
  hyperfine -N --warmup 5 --runs "$runs" --style none --export-csv times.csv \
    "$program" "$floor $bytes $lines" >/dev/null
  # command,mean,stddev,median,user,system,min,max
  read -r p_mean p_sd p_min < <(awk -F, 'NR == 2 { print $2, $3, $7 }' times.csv)
  read -r f_mean f_sd f_min < <(awk -F, 'NR == 3 { print $2, $3, $7 }' times.csv)
else
  timer="bash loop, $runs runs each after 5 warm-up runs, taking turns"
  # elapsed COMMAND...: wall time of one run in microseconds.
  elapsed() {
    local start=${EPOCHREALTIME/./}
    "$@" </dev/null >/dev/null
    echo $((${EPOCHREALTIME/./} - start))
  }
  for ((k = 0; k < 5; ++k)); do
    elapsed "$program" >/dev/null
    elapsed "$floor" "$bytes" "$lines" >/dev/null
  done
  for ((k = 0; k < runs; ++k)); do
    echo "p $(elapsed "$program")"
    echo "f $(elapsed "$floor" "$bytes" "$lines")"
  done >times.txt
  # stats TAG: mean, standard deviation and minimum in seconds.
  stats() {
    awk -v tag="$1" '$1 == tag { n++; s += $2; ss += $2 * $2; if (n == 1 || $2 < m) m = $2 }
      END { mean = s / n; v = ss / n - mean * mean; if (v < 0) v = 0
            print mean / 1e6, sqrt(v * n / (n > 1 ? n - 1 : 1)) / 1e6, m / 1e6 }' times.txt
  }
  read -r p_mean p_sd p_min < <(stats p)
  read -r f_mean f_sd f_min < <(stats f)
fi

echo "Whole program, end to end ($timer):"
summary "selvorin" "$p_mean" "$p_sd" "$p_min"
summary "same output only" "$f_mean" "$f_sd" "$f_min"
awk -v pm="$p_mean" -v fm="$f_mean" -v pn="$p_min" -v fn="$f_min" -v b="$bytes" -v l="$lines" 'BEGIN {
  printf "ratio %.2f (means), %.2f (minima); the run adds %.3f ms to writing 1001 console lines and a %d-byte, %d-line report\n",
    pm / fm, pn / fn, (pm - fm) * 1e3, b, l }'
