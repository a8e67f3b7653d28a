#!/usr/bin/env bash
# selvorin-periodic as a user runs it: the same bytes as the golden family,
# its files, its refusals and its pages.
#   periodic_test.sh PATH/TO/selvorin-periodic VERSION TESTDATA MAN_DIR [README]
# With the README (natively), its picture in docs/ is what its command draws.
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
readme=""
if [ $# -eq 5 ]; then
  readme=$5
  set -- "${@:1:4}"
fi
arguments periodic version testdata man_dir -- "$@"

start() {
  run "$work" "$@"
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
}
contains() { [[ $1 == *"$2"* ]] || { echo "  got: $1"; return 1; }; }

# The golden outputs (testdata/periodic/README.md), byte for byte.
l1=(--mu 0.012150584395829193 --x0 0.8567678285004178 --vy -0.1469)
while IFS='|' read -r file args; do
  # shellcheck disable=SC2086
  start "$periodic" $args
  check "$file: status 0" test "$status" -eq 0
  check "$file: the golden bytes" cmp "$work/out" "$testdata/periodic/$file"
  check "$file: nothing on standard error" test ! -s "$work/err"
done <<'CASES'
l1-family.txt|--mu 0.012150584395829193 --x0 0.8567678285004178 --vy -0.1469 --family 3 --ds 0.01 --csv -
built-in-rk4.txt|--method rk4 --step 1e-4 --x0 1.2 --vy -1.049 --crossing 3 --csv -
CASES

# The CSV in a file: the header and a row per orbit; the picture as SVG;
# the report of one period in the report's form.
start "$periodic" "${l1[@]}" --family 2 --ds 0.01 --csv fam.csv --picture fam.svg \
  --report one.txt
check "files: status 0" test "$status" -eq 0
check "the CSV: header and three rows" test "$(wc -l <"$work/fam.csv")" -eq 4
check "the CSV: its columns" test "$(head -1 "$work/fam.csv")" = \
  "x0,vy0,period,jacobi,nu,lambda_max,lambda_min,lambda_3,lambda_4"
check "the CSV: the rows of the table" test "$(sed -n 2p "$work/fam.csv")" = \
  "$(grep '^0.8567678285004178,' "$testdata/periodic/l1-family.txt")"
check "the picture: an SVG of three orbits" test "$(grep -c '<polyline' "$work/fam.svg")" -eq 3
check "the picture: the legend" has "$work/fam.svg" "Jacobi constant C"
check "the report: its title" test "$(head -1 "$work/one.txt" | tr -d '\r')" = " **** Selvorin ****"
check "the report: one period's steps" has "$work/one.txt" "27537 steps"
rm -f "$work"/fam.* "$work/one.txt"

# Without an orbit: the reason, how close Newton came, status 4.
start "$periodic" --x0 1.2 --vy -1.049 --time-limit 0.5
check "no crossing: status 4" test "$status" -eq 4
check "no crossing: says so" contains "$err" \
  "the 1st crossing of the x-axis does not come before t = 0.5; after 0 iterations, at vy0 = -1.049"
start "$periodic" --x0 1.2 --vy -1.1 --crossing 3 --iterations 1
check "too few iterations: status 4" test "$status" -eq 4
check "too few iterations: after how many" contains "$err" "; after 1 iteration, at vy0 = "
check "too few iterations: the least |vx|" contains "$err" "the least |vx| reached was "

# program arguments | status | standard output holds | standard error holds
while IFS='|' read -r args want_status want_out want_err; do
  want_out=${want_out//@VERSION@/$version}
  # shellcheck disable=SC2086
  start "$periodic" $args
  label="selvorin-periodic $args"
  check "$label: status $want_status" test "$status" -eq "$want_status"
  if [ -n "$want_out" ]; then
    check "$label: prints '$want_out'" contains "$out" "$want_out"
  else
    check "$label: nothing on standard output" test -z "$out"
  fi
  if [ -n "$want_err" ]; then
    check "$label: says '$want_err'" contains "$err" "$want_err"
  else
    check "$label: nothing on standard error" test -z "$err"
  fi
done <<'EOF_TABLE'
--version|0|selvorin-periodic @VERSION@|
--help|0|  --family N           N more orbits along the family, by pseudo-arclength|
|1||selvorin-periodic: --x0 is missing: give --x0 X0 --vy VY (or --around L1|L2|L3)
--x0 1.2|1||selvorin-periodic: --vy is missing
--x0 1.2 --vy x|1||selvorin-periodic: --vy 'x': not a number
--x0 1e300 --vy 1|1||selvorin-periodic: --x0 '1e300': must lie from -100 to 100
--x0 1.2 --vy -1 --crossing 0|1||selvorin-periodic: --crossing '0': must be a whole number from 1 to 1000
--x0 1.2 --vy -1 --step -1|1||selvorin-periodic: --step '-1': must be above 0
--x0 1.2 --vy -1 --method euler|1||selvorin-periodic: --method 'euler': must be dop853 or rk4
--x0 1.2 --vy -1 --ode-tolerance 0|1||selvorin-periodic: --ode-tolerance '0': must be above 0
--x0 1.2 --vy -1 --mu 0.7|1||selvorin-periodic: --mu '0.7': must lie from 0 to 0.5
--x0 1.2 --vy -1 --system venus|1||selvorin-periodic: --system 'venus': no such system (--list-systems shows them)
--x0 1.2 --vy -1 --radii 1|1||selvorin-periodic: --radii '1': needs two radii R1,R2
--list-systems|0|earth-moon: Earth and Moon, mu 0.01212856276531231|
--x0 1.2 --vy -1 --family 3|1||selvorin-periodic: --family needs --ds S
--x0 1.2 --vy -1 --ds 0|1||selvorin-periodic: --ds '0': must not be 0
--mu 0 --around L2|1||selvorin-periodic: --around L1 and L2 need a mass fraction above 0
--around L4|1||selvorin-periodic: --around 'L4': must be L1, L2 or L3
--around L1 --x0 1|1||selvorin-periodic: --around takes the start from the point
--x0 1 --vy 1 --amplitude 0.1|1||selvorin-periodic: --amplitude needs --around
--x0 1 --vy 1 --csv=|1||selvorin-periodic: a file name is empty
--x0 1 --vy 1 extra|1||selvorin-periodic: unexpected argument 'extra'
--x0 1 --vy 1 --bogus|1||selvorin-periodic: unknown option '--bogus'
--version=2|1||selvorin-periodic: option '--version' takes no value (--version=2)
EOF_TABLE

# A body's surface ends an orbit: with the system's radii the fall from
# rest 0.3 from the Earth's centre hits the Earth; with radii of 0.05 given
# for a pair of its own, the primary.
start "$periodic" --x0 0.28787143723468769 --vy 0
check "into the Earth: status 4" test "$status" -eq 4
check "into the Earth: says so" contains "$err" "the orbit hits the Earth (within "
start "$periodic" --mu 0.0121 --radii 0.05,0.05 --x0 0.2879 --vy 0
check "into the primary: status 4" test "$status" -eq 4
check "into the primary: says so" contains "$err" "the orbit hits the primary (within 0.05 of its centre)"

# A body of its own name in the message: the fall from rest 0.0098 from
# Titan's centre hits Titan (no "the" before it).
start "$periodic" --system saturn-titan --x0 0.99 --vy 0
check "into Titan: status 4" test "$status" -eq 4
check "into Titan: says so" contains "$err" "the orbit hits Titan (within "

# A start at the Moon's centre: refused, no arithmetic fault.
start "$periodic" --x0 0.98787143723468769 --vy 1
check "at the Moon's centre: status 4" test "$status" -eq 4
check "at the Moon's centre: says so" contains "$err" "the orbit hits the Moon"

# A file that cannot be written: the message names it, status 2, the orbit
# printed before.
start "$periodic" "${l1[@]}" --csv "$work/no/such/folder/f.csv"
check "an unwritable CSV: status 2" test "$status" -eq 2
check "an unwritable CSV: names it" contains "$err" "cannot write the CSV $work/no/such/folder/f.csv"
check "an unwritable CSV: nothing printed" test -z "$out"

# Files tried before the work: a report in a missing folder, or two
# options naming one file, refused at once with nothing written.
start "$periodic" "${l1[@]}" --report "$work/no/such/folder/r.txt"
check "an unwritable report: status 2" test "$status" -eq 2
check "an unwritable report: names it" contains "$err" \
  "selvorin-periodic: cannot write the report $work/no/such/folder/r.txt"
check "an unwritable report: nothing printed" test -z "$out"
start "$periodic" "${l1[@]}" --csv same.txt --report same.txt
check "one file twice: status 2" test "$status" -eq 2
check "one file twice: says so" contains "$err" "the CSV and the report are one file, same.txt"
check "one file twice: nothing written" test ! -e "$work/same.txt"

# Every option that --help lists has its entry in the manual page.
start "$periodic" --help
for option in $(grep -oE '^  (-[a-z], )?--?[a-z][a-z0-9-]*' <<<"$out" | tr -d ','); do
  check "$option in the page" grep -qF -- "${option//-/\\-}" "$man_dir/selvorin-periodic.1"
done

# The README's family command draws docs/periodic-l1.svg, byte for byte.
if [ -n "$readme" ]; then
  read -r -a line <<<"$(grep -m1 '^ *./build/src/periodic/selvorin-periodic --around' "$readme")"
  check "the README gives the family's command" test ${#line[@]} -gt 1
  start "$periodic" "${line[@]:1}"
  check "the README's command: status 0" test "$status" -eq 0
  check "docs/periodic-l1.svg is the README command's picture" \
    cmp "$work/l1.svg" "$(dirname "$readme")/docs/periodic-l1.svg"
fi

finish
