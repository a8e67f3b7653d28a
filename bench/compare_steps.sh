#!/bin/sh
# Runs BM_StepWindows of two benchmark binaries side by side, each pinned to
# a core of its own, swapping the cores between rounds, and prints every
# process's figures and the medians over the processes: the program's x87
# step against the plain form, in the median of windows and the fastest
# round. For two builds of the program (before and after a change) on a
# shared machine, where one process alone shows only the spell it ran in.
#
#   bench/compare_steps.sh A/selvorin_bench B/selvorin_bench [ROUNDS [CORE CORE]]
set -eu

if [ $# -lt 2 ]; then
  echo "usage: $0 BENCH_A BENCH_B [ROUNDS [CORE_1 CORE_2]]" >&2
  exit 2
fi
a=$1 b=$2 rounds=${3:-5} core1=${4:-1} core2=${5:-2}
for bench in "$a" "$b"; do
  if [ ! -x "$bench" ]; then
    echo "$0: $bench: not an executable" >&2
    exit 2
  fi
done
results=$(mktemp)
trap 'rm -f "$results" "$results".*' EXIT

# One process: "LABEL median_ratio program_ns plain_ns fastest_ratio
# fastest_program_ns fastest_plain_ns", from the counters' CSV.
one() {
  taskset -c "$3" "$2" --benchmark_filter='^BM_StepWindows' --benchmark_format=console \
      --benchmark_out="$results.$1.$3" --benchmark_out_format=csv >/dev/null 2>&1
  awk -F, -v label="$1" '
    /^name,/ { gsub(/"/, ""); for (i = 1; i <= NF; ++i) col[$i] = i; next }
    /BM_StepWindows/ {
      printf "%s %s %s %s %s %s %s\n", label, $col["median_ratio"], $col["program_ns"],
             $col["plain_ns"], $col["fastest_ratio"], $col["fastest_program_ns"],
             $col["fastest_plain_ns"]
    }' "$results.$1.$3"
}

i=0
while [ "$i" -lt "$rounds" ]; do
  if [ $((i % 2)) -eq 0 ]; then c_a=$core1 c_b=$core2; else c_a=$core2 c_b=$core1; fi
  one A "$a" "$c_a" >"$results.a" &
  one B "$b" "$c_b" >"$results.b" &
  wait
  cat "$results.a" "$results.b" >>"$results"
  i=$((i + 1))
done

echo "build ratio(median of windows) program_ns plain_ns ratio(fastest) fastest_program_ns fastest_plain_ns"
cat "$results"
for label in A B; do
  awk -v label="$label" '
    BEGIN { n = 0 }
    $1 == label { for (i = 2; i <= 7; ++i) v[i, n] = $i; ++n }
    END {
      printf "%s median of %d:", label, n
      for (i = 2; i <= 7; ++i) {
        for (j = 0; j < n; ++j) s[j] = v[i, j]
        for (j = 1; j < n; ++j) for (k = j; k > 0 && s[k - 1] > s[k]; --k) {
          t = s[k]; s[k] = s[k - 1]; s[k - 1] = t
        }
        printf " %s", n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2
      }
      printf "\n"
    }' "$results"
done
