#!/usr/bin/env bash
# selvorin-orbit --method dop853 as a script meets it: published periodic
# orbits closing at the tolerance 1e-12, the form of its report and CSV, the
# option combinations it refuses, and a fall onto a body that stops cleanly.
#   orbit_dop853_test.sh PATH/TO/selvorin-orbit TESTDATA
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program testdata -- "$@"

# The run that tools/cross.sh compares on every target: the bytes of
# testdata/dop853 (its rows and summary are the exact reference's,
# orbit_against_the_reference).
mkdir "$work/frozen"
read -r -a frozen_args <"$testdata/orbit/arenstorf_dop853/args"
run "$work/frozen" "$program" "${frozen_args[@]}" -o frozen.txt --csv frozen.csv
check "frozen run: status 0" test "$status" -eq 0
check "frozen run: testdata/dop853/arenstorf.txt" cmp -s "$work/frozen/frozen.txt" \
  "$testdata/dop853/arenstorf.txt"
check "frozen run: testdata/dop853/arenstorf.csv" cmp -s "$work/frozen/frozen.csv" \
  "$testdata/dop853/arenstorf.csv"

# gap CSV X0 Y0: the distance of the CSV's last row from (X0, Y0).
gap() {
  tail -n 1 "$1" | awk -F, -v x0="$2" -v y0="$3" '{ printf "%.3e\n", sqrt(($3 - x0)^2 + ($4 - y0)^2) }'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# Arenstorf's orbit (Hairer, Norsett and Wanner) and the built-in start's
# (Shampine and Gordon): one period at 1e-12 closes within 1e-9; at 1e-7 it
# does not, so the bound means something.
mkdir "$work/closed"
while read -r name mu start period; do
  for tol in 1e-12 1e-7; do
    run "$work/closed" "$program" --method dop853 --tol "$tol" --mu "$mu" --start "$start" \
      --until "$period" --every-time 0.5 -o "$name-$tol.txt" --csv "$name-$tol.csv"
    check "$name $tol: status 0" test "$status" -eq 0
    check "$name $tol: nothing on standard error" test ! -s "$work/closed/err"
  done
  x0=${start%%,*}
  rest=${start#*,}
  y0=${rest%%,*}
  tight=$(gap "$work/closed/$name-1e-12.csv" "$x0" "$y0")
  loose=$(gap "$work/closed/$name-1e-7.csv" "$x0" "$y0")
  check "$name: closes within 1e-9 at 1e-12 ($tight)" below "$tight" 1e-9
  check "$name: not within 1e-9 at 1e-7 ($loose)" below 1e-9 "$loose"
  check "$name: the last CSV row at the period" \
    test "$(tail -n 1 "$work/closed/$name-1e-12.csv" | cut -d, -f2)" = \
    "$(awk -v t="$period" 'BEGIN { printf "%.17g", t }' | sed 's/0*$//')"
done <<'ORBITS'
arenstorf 0.012277471 0.994,0,0,-2.00158510637908252240537862224 17.0652165601579625588917206249
shampine_gordon 0.01212856276531231 1.2,0,0,-1.04935751 6.19216933131963970674
ORBITS

# The report: its run line says the method, the tolerance and the end; the
# rows come every D, numbered, the summary after them.
report=$work/closed/arenstorf-1e-12.txt
check "report: the run line's tail" has "$report" \
  "1e-12, until t = 17.065216560157964"$'\r'
check "report: the step value is the row interval" has "$report" "step value = 0.5 time units"
check "report: 34 rows, the last number 34" \
  test "$(tr -d '\r' <"$report" | awk 'NF == 3 && $1 ~ /^[0-9]+$/' | wc -l)" -eq 34
check "report: CR LF line ends" test "$(grep -c $'\r$' "$report")" -eq "$(wc -l <"$report")"
check "report: the closest return near the period" has "$report" \
  "normalized time (revolution / 2 pi) :              17.06522"
# The CSV: a row at the start, every row's time, and the end at T; with
# --csv-step-size a last column h.
csv=$work/closed/arenstorf-1e-12.csv
check "CSV: the header" test "$(head -n 1 "$csv")" = "step,t,x,y,vx,vy,jacobi"
check "CSV: start, 34 rows, the end" test "$(wc -l <"$csv")" -eq 37
check "CSV: row times every 0.5" test "$(sed -n 3p "$csv" | cut -d, -f2)" = 0.5
run "$work/closed" "$program" --method dop853 --until 1 --every-time 0.25 --csv-step-size \
  -o h.txt --csv h.csv
check "--csv-step-size: status 0" test "$status" -eq 0
check "--csv-step-size: the header" test "$(head -n 1 "$work/closed/h.csv")" = \
  "step,t,x,y,vx,vy,jacobi,h"
check "--csv-step-size: a positive h on each row" \
  awk -F, 'NR > 2 && !($8 > 0) { exit 1 }' "$work/closed/h.csv"
check "--csv-step-size: the report as without it" cmp -s "$work/closed/h.txt" \
  <(cd "$work/closed" && "$program" --method dop853 --until 1 --every-time 0.25)

# Options of the other method are refused, whatever their order, and no file
# is made.
mkdir "$work/refused"
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  run "$work/refused" "$program" $args -o made.txt
  check "$args: status 1" test "$status" -eq 1
  check "$args: says why" has "$work/refused/err" "$message"
  check "$args: no file made" test ! -e "$work/refused/made.txt"
done <<'REFUSED'
--method dop853 --steps 100|--steps belongs to --method rk4
--step 0.01 --method dop853|--step belongs to --method rk4
--method dop853 --every 5|--every belongs to --method rk4
--tol 1e-9|--tol belongs to --method dop853
--method rk4 --until 3|--until belongs to --method dop853
--every-time 0.1|--every-time belongs to --method dop853
--method dop853 --csv-step-size|--csv-step-size needs --csv FILE
--method dopri|--method 'dopri': must be rk4 or dop853
--method dop853 --tol 1e-16|--tol '1e-16': must lie from 1e-15 to 1
--method dop853 --until -1|--until '-1': the end must lie after the start, above 0
--method dop853 --until 1e301|--until '1e301': the end must lie after the start, above 0, and at most 1e300
--method dop853 --until 1 --every-time 2|--every-time 2: more than --until 1
--method dop853 --every-time 0|--every-time '0': must be above 0
REFUSED

# Straight down onto the Earth with no Moon and no radius (at rest in the
# non-turning frame): the step falls below what the time resolves; the run
# stops with status 5 and says so, the report without its summary.
mkdir "$work/fall"
run "$work/fall" "$program" --method dop853 --mu 0 --start 0.05,0,0,-0.05 --every-time 0.001 \
  -o fall.txt --csv fall.csv
check "fall: status 5" test "$status" -eq 5
check "fall: the message names the step" has "$work/fall/err" "selvorin-orbit: the step fell to "
check "fall: at the fall's time" has "$work/fall/err" " at t = 0.01241"
check "fall: the report's rows, no summary" test "$(tail -n 1 "$work/fall/fall.txt" |
  tr -d '\r' | awk '{ print $1 }')" = 12
check "fall: the CSV ends where the run stopped" test "$(tail -n 1 "$work/fall/fall.csv" |
  cut -d, -f2 | cut -c1-7)" = 0.01241

# The same fall onto the Earth of 4000 miles: the first step that ends inside
# it ends the run, as RK4's does (status 4), the impact's line before the
# summary; stepping on through the body (the Moon's pull turns the fall
# aside from the centre), the run goes to its end.
run "$work/fall" "$program" --method dop853 --start 0.05,0,0,-0.05 -o impact.txt --csv impact.csv
check "impact: status 4" test "$status" -eq 4
check "impact: the message" has "$work/fall/err" "selvorin-orbit: impact on Earth at step "
check "impact: the report's line" has "$work/fall/impact.txt" "impact on Earth at step "
check "impact: then the summary" has "$work/fall/impact.txt" "Closest approach to original position:"
run "$work/fall" "$program" --method dop853 --start 0.05,0,0,-0.05 --on-impact continue \
  -o through.txt
check "--on-impact continue: status 0" test "$status" -eq 0
check "--on-impact continue: no impact line" test "$(grep -c "impact on" "$work/fall/through.txt")" -eq 0

finish
