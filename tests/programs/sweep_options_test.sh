#!/usr/bin/env bash
# selvorin-sweep's command line: --help, --version, --list-systems, and each
# wrong command line refused with status 1, a message naming the option and
# no file made; a CSV or picture that cannot be written, status 2 before any
# start is run:
#   sweep_options_test.sh PATH/TO/selvorin-sweep VERSION
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments sweep version -- "$@"

run "$work" "$sweep" --help
check "--help: status 0 and the usage" has "$work/out" "Usage: selvorin-sweep section"
run "$work" "$sweep" --version
check "--version" test "$(tr -d '\r' <"$work/out")" = "selvorin-sweep $version"
run "$work" "$sweep" --list-systems
check "--list-systems names sun-jupiter" has "$work/out" "sun-jupiter"

map=(map --x0 0.8:1.2:3 --vy0 -1:1:3 --until 1)
while IFS='|' read -r message args; do
  mkdir -p "$work/refused"
  # shellcheck disable=SC2086
  run "$work/refused" "$sweep" $args
  check "$args: status 1" test "$status" -eq 1
  check "$args: says why" has "$work/refused/err" "$message"
  check "$args: no file made" test -z "$(ls "$work/refused" | grep -v '^out$\|^err$')"
done <<'CASES'
needs a subcommand|
unknown subcommand 'sweep'|sweep --x0 1 --vy0 1 --until 1 --csv a.csv
unknown option '--speed'|map --x0 1 --vy0 1 --until 1 --csv a.csv --speed 2
--x0 '1:2': needs A:B:N|map --x0 1:2 --vy0 1 --until 1 --csv a.csv
--x0 '1:2:0': N must be a whole number from 1|map --x0 1:2:0 --vy0 1 --until 1 --csv a.csv
a map needs one of --vy0 A:B:N and --jacobi A:B:N|map --x0 1:2:3 --until 1 --csv a.csv
a section needs one Jacobi constant|section --x0 1:2:3 --jacobi 3:3.1:2 --until 1 --csv a.csv
needs one of --until T and --steps N|map --x0 1 --vy0 1 --csv a.csv
--until '-1': must be above 0|map --x0 1 --vy0 1 --until -1 --csv a.csv
needs --csv FILE|map --x0 1 --vy0 1 --until 1
--jobs '0': must be a whole number from 1 to 1024|map --x0 1 --vy0 1 --until 1 --csv a.csv --jobs 0
--chaos is a map's column|section --x0 1 --jacobi 3 --until 1 --csv a.csv --chaos
the name must end in .svg or .png|map --x0 1 --vy0 1 --until 1 --csv a.csv --picture a.jpg
--step '0': the step must not be 0|map --x0 1 --vy0 1 --until 1 --csv a.csv --step 0
a section steps forwards in time|section --x0 1 --jacobi 3 --until 1 --csv a.csv --step -0.001
--system|map --x0 1 --vy0 1 --until 1 --csv a.csv --system nowhere
CASES

mkdir "$work/files"
run "$work/files" "$sweep" "${map[@]}" --csv no/such/folder.csv
check "a CSV in no folder: status 2" test "$status" -eq 2
check "a CSV in no folder: named" has "$work/files/err" "cannot create the CSV no/such/folder.csv"
run "$work/files" "$sweep" "${map[@]}" --csv a.csv --picture no/such/map.svg
check "a picture in no folder: status 2" test "$status" -eq 2
check "a picture in no folder: named" has "$work/files/err" "cannot write the picture no/such/map.svg"
check "a picture in no folder: no CSV made" test ! -e "$work/files/a.csv"
finish
