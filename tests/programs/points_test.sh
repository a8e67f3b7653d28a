#!/usr/bin/env bash
# selvorin-points: its table and CSV, the same bytes as testdata/points on
# every machine (the values themselves are held against an independent
# computation in src/equilibria/equilibria_test.cpp), its command line, and
# its manual page.
#
#   points_test.sh PATH/TO/selvorin-points VERSION MAN_DIR TESTDATA
source "$(dirname "$0")/testlib.sh"
arguments points version man_dir testdata -- "$@"

# Golden outputs, made by: selvorin-points [ARGS] > testdata/points/FILE
while IFS='|' read -r file args; do
  # shellcheck disable=SC2086
  run "$work" "$points" $args
  check "selvorin-points $args: status 0" test "$status" -eq 0
  check "selvorin-points $args: the bytes of testdata/points/$file" \
    cmp "$work/out" "$testdata/points/$file"
  check "selvorin-points $args: nothing on standard error" test ! -s "$work/err"
done <<'CASES'
earth-moon.txt|
sun-jupiter.csv|--system sun-jupiter --csv
earth-moon-jpl.csv|--system earth-moon --mu 0.01215058560962404 --csv
mu-0.3.txt|--mu 0.3
mu-0.csv|--mu=0 --csv
pluto-charon.txt|--system=pluto-charon
CASES

# The command line: ARGS|STATUS|what standard error says
while IFS='|' read -r args want message; do
  # shellcheck disable=SC2086
  run "$work" "$points" $args
  check "selvorin-points $args: status $want" test "$status" -eq "$want"
  [ -n "$message" ] && check "selvorin-points $args: '$message'" has "$work/err" "$message"
  [ "$want" -ne 0 ] && check "selvorin-points $args: nothing on standard output" test ! -s "$work/out"
done <<'CASES'
--mu 0.6|1|selvorin-points: --mu '0.6': must lie from 0 to 0.5
--mu -0.1|1|selvorin-points: --mu '-0.1': must lie from 0 to 0.5
--mu abc|1|selvorin-points: --mu 'abc': not a number
--mu nan|1|selvorin-points: --mu 'nan': not a finite number
--mu|1|selvorin-points: --mu needs a value
--system pluto|1|selvorin-points: --system 'pluto': no such system (--list-systems shows them)
--format png|1|selvorin-points: --format is for the picture: give --picture FILE
--picture -|1|selvorin-points: --picture -: standard output carries the points
--picture=|1|selvorin-points: --picture needs the name of the picture to write
--picture a.svg --format gif|1|selvorin-points: --format 'gif': svg, png or pdf
--picture zvc.gif|1|selvorin-points: --picture zvc.gif: the ending .gif is no picture format of this program (svg, png, pdf); give --format
--picture zvc.GIF|1|selvorin-points: --picture zvc.GIF: the ending .GIF is no picture
--picture zvc.gif --format svg|0|
--picture upper.SVG|0|
--csv=yes|1|selvorin-points: option '--csv' takes no value (--csv=yes)
-x|1|selvorin-points: unknown option '-x'
extra|1|selvorin-points: unexpected argument 'extra'
--version|0|
CASES

run "$work" "$points" --version
check "--version: one line" test "$(tr -d '\r' <"$work/out")" = "selvorin-points $version"
run "$work" "$points" --help
check "--help: usage" has "$work/out" "Usage: selvorin-points [--system NAME]"
# Every option that --help lists is in its usage lines too.
usage=$(sed -n '1,/^[^ U]/p' "$work/out")
for option in $(grep -oE '^  --[a-z][a-z-]*' "$work/out"); do
  case $option in --help | --version) continue ;; esac
  check "$option in the usage lines" grep -qF -- "[$option" <<<"$usage"
done
# Every option that --help lists has its entry in the manual page.
for option in $(grep -oE '^  (-[a-z], )?--?[a-z][a-z-]*' "$work/out" | tr -d ','); do
  check "$option in the manual page" grep -qF -- "${option//-/\\-}" "$man_dir/selvorin-points.1"
done
# -0 is the mass fraction 0 and is written so.
run "$work" "$points" --mu -0
check "--mu -0: mu = 0" grep -qxF "Equilibrium points: primary and secondary, mu = 0" "$work/out"
run "$work" "$points" --list-systems
check "--list-systems: the table of systems" has "$work/out" "sun-jupiter: Sun and Jupiter"
# The table of the system with --mu keeps the system's names and units.
run "$work" "$points" --system sun-jupiter --mu 0.001
check "--system with --mu: the system's names" has "$work/out" "Equilibrium points: Sun and Jupiter (sun-jupiter), mu = 0.001"
check "--system with --mu: its units" has "$work/out" "distance (km)"

# The picture: beside the table, whole; one that cannot be written is
# status 2, the table printed all the same.
run "$work" "$points" --picture zvc.svg
check "--picture: status 0" test "$status" -eq 0
check "--picture: the table on standard output" cmp "$work/out" "$testdata/points/earth-moon.txt"
check "--picture: an SVG" has "$work/zvc.svg" '<path class="zero-velocity" data-jacobi="3.1881379516486352"'
run "$work" "$points" --picture no/such/folder/zvc.svg
check "--picture in a missing folder: status 2" test "$status" -eq 2
check "--picture in a missing folder: said" has "$work/err" "selvorin-points: cannot write the picture no/such/folder/zvc.svg"
check "--picture in a missing folder: the table printed" cmp "$work/out" "$testdata/points/earth-moon.txt"

finish
