#!/usr/bin/env bash
# Whole-process timings of selvorin-orbit --method dop853 beside GSL's rk8pd
# (bench/gsl_rk8pd.cpp, plain double, the same tolerance) and beside RK4 at
# the step that reaches the same accuracy, as a user runs them (-o
# /dev/null, the searches and the trace rows included): Arenstorf's period
# at the tolerance 1e-12, and a long orbit round the Earth (about 1,500
# revolutions to t = 300). Not a test: the figures depend on the machine.
#
#   bench/adaptive_timings.sh [BUILD_DIR [ROUNDS [RUNS]]]   (build, 21, 10)
#
# CPU=N pins every program to core N (taskset), as the other benchmarks are.
#
# The Arenstorf runs write a row every 0.01 time units (dop853's default,
# RK4's every 1500 steps) and GSL's the end only; the long orbit is timed
# both with rows every 0.01 (GSL stepping to each row's time) and with the
# end only.
#
# The programs take turns: each round runs each one RUNS times in a row (a
# window) and takes the window's time per run. Printed per program: the
# median over the rounds' windows and the fastest window of the wall time,
# and the median of the processor time (user and system, less moved by
# other work on a shared machine); then the ratios of all three.
set -euo pipefail
# The script and all it starts on one core, the programs without a launcher
# of their own in between.
if [ -n "${CPU:-}" ] && [ -z "${ADAPTIVE_TIMINGS_PINNED:-}" ]; then
  ADAPTIVE_TIMINGS_PINNED=1 exec taskset -c "$CPU" "$0" "$@"
fi

build=${1:-build}
rounds=${2:-21}
runs=${3:-10}
orbit=$(realpath "$build/src/orbit/selvorin-orbit")
gsl=$build/bench/selvorin_gsl_rk8pd
if [ ! -x "$gsl" ]; then
  echo "adaptive_timings: $gsl not built (it needs libgsl-dev)" >&2
  exit 1
fi
gsl=$(realpath "$gsl")

mu=0.012277471
start=0.994,0,0,-2.00158510637908252240537862224
period=17.0652165601579625588917206249
rk4_steps=3000000  # RK4's gap after one period falls to dop853's 7e-12 here
rk4_step=$(python3 -c "from fractions import Fraction as F; print(repr(float(F('$period') / $rk4_steps)))")
earth_start=0.0878714372346877,0,0,3.0430422161254653


declare -A command
command[dop853]="$orbit --method dop853 --mu $mu --start $start --until $period -o /dev/null"
command[gsl_rk8pd]="$gsl $mu ${start//,/ } $period 1e-12"
command[rk4]="$orbit --mu $mu --start $start --step $rk4_step --steps $rk4_steps --every 1500 -o /dev/null"
command[long_dop853]="$orbit --method dop853 --start $earth_start --until 300 -o /dev/null"
command[long_gsl]="$gsl 0.01212856276531231 ${earth_start//,/ } 300 1e-12 0.01"
# The same without the trace: one row at the end.
command[end_dop853]="$orbit --method dop853 --start $earth_start --until 300 --every-time 300 -o /dev/null"
command[end_gsl]="$gsl 0.01212856276531231 ${earth_start//,/ } 300 1e-12"
order=(dop853 gsl_rk8pd rk4 long_dop853 long_gsl end_dop853 end_gsl)

# The accuracy of each, once.
for name in dop853 rk4; do
  csv=$(mktemp)
  extra="--csv $csv"
  # shellcheck disable=SC2086
  ${command[$name]} $extra >/dev/null
  tail -n 1 "$csv" | awk -F, -v name="$name" '{ printf "%-12s steps %-8s gap from the start %.3e\n", name, $1, sqrt(($3 - 0.994)^2 + $4^2) }'
  rm -f "$csv"
done
${command[gsl_rk8pd]} | awk '{ printf "%-12s steps %-8s gap from the start %s\n", "gsl_rk8pd", $12, $14 }'

# Each window's wall time and the processor time its processes used (user
# and system), per run, in microseconds.
declare -A windows cpu
TIMEFORMAT='%R %U %S'
for ((r = 0; r < rounds; r++)); do
  for name in "${order[@]}"; do
    [ "$name" = rk4 ] && [ $((r % 3)) -ne 0 ] && continue  # the slow one a third as often
    n=$runs
    [ "$name" = rk4 ] && n=1
    read -r real user sys < <({ time (for ((k = 0; k < n; k++)); do
      ${command[$name]} >/dev/null
    done); } 2>&1)
    windows[$name]+="$(awk -v t="$real" -v n="$n" 'BEGIN { printf "%d", t * 1e6 / n }') "
    cpu[$name]+="$(awk -v u="$user" -v s="$sys" -v n="$n" 'BEGIN { printf "%d", (u + s) * 1e6 / n }') "
  done
done

# median and fastest of a list of numbers
order_of() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "%d %d\n", v[int((NR + 1) / 2)], v[1] }'; }
declare -A median fastest processor
for name in "${order[@]}"; do
  read -r median[$name] fastest[$name] < <(order_of "${windows[$name]}")
  read -r processor[$name] _ < <(order_of "${cpu[$name]}")
  printf "%-12s median %9.3f ms   fastest %9.3f ms   processor (median) %9.3f ms\n" "$name" \
    "$(awk -v v="${median[$name]}" 'BEGIN { print v / 1e3 }')" \
    "$(awk -v v="${fastest[$name]}" 'BEGIN { print v / 1e3 }')" \
    "$(awk -v v="${processor[$name]}" 'BEGIN { print v / 1e3 }')"
done
ratio() {
  awk -v a="${median[$1]}" -v b="${median[$2]}" -v c="${fastest[$1]}" -v d="${fastest[$2]}" \
    -v e="${processor[$1]}" -v f="${processor[$2]}" -v what="$3" \
    'BEGIN { printf "%-44s %7.2f (medians) %7.2f (fastest) %7.2f (processor)\n", what, a / b, c / d, e / f }'
}
ratio dop853 gsl_rk8pd "Arenstorf: dop853 / GSL rk8pd"
ratio rk4 dop853 "Arenstorf: RK4 / dop853"
ratio long_dop853 long_gsl "long orbit, rows every 0.01: dop853 / GSL"
ratio end_dop853 end_gsl "long orbit, the end only: dop853 / GSL"
