#!/usr/bin/env bash
# The command lines of selvorin-plot, selvorin-accuracy and selvorin-orbit:
# --version, --help and the refusals, one row of the table each (the
# refusals of selvorin-orbit are in orbit_test.sh), then the spellings of the
# options that name the picture.
#   options_test.sh PATH/TO/selvorin-plot PATH/TO/selvorin-accuracy VERSION MAN_DIR TESTDATA
#                   PATH/TO/selvorin-orbit
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments plot accuracy version man_dir testdata orbit -- "$@"

# start PROGRAM ARGS...: runs it in the scratch folder; sets status, and out
# and err to what it printed (as text: a line ends in LF, or in CR LF on
# Windows).
start() {
  run "$work" "$@"
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
}
contains() { [[ $1 == *"$2"* ]] || { echo "  got: $1"; return 1; }; }

# program | arguments | status | standard output holds | standard error holds
# (an empty column: that stream is empty).
while IFS='|' read -r name args want_status want_out want_err; do
  case $name in plot) program=$plot ;; accuracy) program=$accuracy ;; orbit) program=$orbit ;; esac
  want_out=${want_out//@VERSION@/$version}
  # shellcheck disable=SC2086
  start "$program" $args
  label="selvorin-$name $args"
  check "$label: status $want_status" test "$status" -eq "$want_status"
  if [ -n "$want_out" ]; then
    check "$label: prints '$want_out'" contains "$out" "$want_out"
  else
    check "$label: nothing on standard output" test -z "$out"
  fi
  if [ -n "$want_err" ]; then
    check "$label: says '$want_err'" contains "$err" "$want_err"
    check "$label: points to --help" contains "$err" "Try 'selvorin-$name --help'."
  else
    check "$label: nothing on standard error" test -z "$err"
  fi
  check "$label: no file left" test -z "$(ls "$work" | grep -v -x -e out -e err)"
done <<'EOF_TABLE'
plot|--version|0|selvorin-plot @VERSION@|
orbit|--version|0|selvorin-orbit @VERSION@|
orbit|--help|0|  --csv FILE           also the state as CSV (-: standard output)|
orbit|-h|0|Exit status: 0 the run is done and written; 1 the command line is wrong|
accuracy|--version|0|selvorin-accuracy @VERSION@|
plot|--help|0|  -o, --output OUT   the picture to write|
accuracy|--help|0|Usage: selvorin-accuracy [--picture FILE] [--format |
accuracy|-h|0|Exit status: 0 the tables (and the picture) are written; 1 the command line|
plot|--versions|1||selvorin-plot: unknown option '--versions'
accuracy|-x|1||selvorin-accuracy: unknown option '-x'
accuracy|--version=2|1||selvorin-accuracy: option '--version' takes no value (--version=2)
accuracy|--help extra|1||selvorin-accuracy: unexpected argument 'extra'
accuracy|selvorin.txt|1||selvorin-accuracy: unexpected argument 'selvorin.txt'
accuracy|--svg|1||selvorin-accuracy: --svg needs the name of the picture to write
accuracy|--svg a.svg --svg b.svg|1||selvorin-accuracy: --picture is given more than once
accuracy|--picture a.svg --svg b.svg|1||selvorin-accuracy: --picture is given more than once
accuracy|--picture|1||selvorin-accuracy: --picture needs the name of the picture to write
accuracy|--format png|1||selvorin-accuracy: --format is for the picture: give --picture FILE
accuracy|--picture a.png --format gif|1||selvorin-accuracy: --format 'gif': svg, png or pdf
plot|--format|1||selvorin-plot: --format needs svg, png or pdf
plot|--format jpeg|1||selvorin-plot: --format 'jpeg': svg, png or pdf
plot|--jacobi|1||selvorin-plot: --jacobi needs a Jacobi constant
plot|--jacobi abc|1||selvorin-plot: --jacobi 'abc': not a finite number
plot|--jacobi 3 --jacobi 3.1|1||selvorin-plot: --jacobi is given more than once
plot|--jacobi 3 --no-regions|1||selvorin-plot: --jacobi draws a zero-velocity curve, --no-regions leaves it out: give one
plot|--jacobi 3 --frame inertial|1||selvorin-plot: --jacobi is for the rotating frame
plot|--format png --format pdf|1||selvorin-plot: --format is given more than once
plot|--frame|1||selvorin-plot: --frame needs rotating or inertial
plot|--frame=|1||selvorin-plot: --frame '': rotating or inertial
plot|--frame Inertial|1||selvorin-plot: --frame 'Inertial': rotating or inertial
plot|--frame inertial --frame=rotating|1||selvorin-plot: --frame is given more than once
plot|--output|1||selvorin-plot: --output needs the name of the picture to write
plot|--output=|1||selvorin-plot: --output needs the name of the picture to write
plot|--output=a.svg -ob.svg|1||selvorin-plot: -o is given more than once
plot|--help=yes|1||selvorin-plot: option '--help' takes no value (--help=yes)
plot|--vers=1|1||selvorin-plot: option '--version' takes no value (--vers=1)
plot|-hx|1||selvorin-plot: unknown option '-x'
plot|a.txt --output=b.svg c.txt --label=x --label y --label z|1||selvorin-plot: 3 labels (--label) for 2 reports
accuracy|--picture=|1||selvorin-accuracy: --picture needs the name of the picture to write
accuracy|--svg=|1||selvorin-accuracy: --svg needs the name of the picture to write
accuracy|--picture=-|1||selvorin-accuracy: --picture -: standard output carries the tables
accuracy|--pictures=a.svg|1||selvorin-accuracy: unknown option '--pictures=a.svg'
accuracy|-- --help|1||selvorin-accuracy: unexpected argument '--help'
accuracy|--svg -|1||selvorin-accuracy: --svg -: standard output carries the tables; give the picture a file name (./- for a file named -)
EOF_TABLE

# --version prints the version line and nothing more.
start "$plot" --version
check "selvorin-plot --version: one line" test "$out" = "selvorin-plot $version"
start "$accuracy" --version
check "selvorin-accuracy --version: one line" test "$out" = "selvorin-accuracy $version"
start "$orbit" --version
check "selvorin-orbit --version: one line" test "$out" = "selvorin-orbit $version"

# The spellings getopt_long accepts: the picture is written under the name
# given, and the "wrote" line (plot) names it. Each row: program, arguments,
# the file written.
cp "$testdata/reference/selvorin.txt" "$work/selvorin.txt"
while IFS='|' read -r name args written; do
  case $name in plot) program=$plot ;; accuracy) program=$accuracy ;; esac
  # shellcheck disable=SC2086
  start "$program" $args
  label="selvorin-$name $args"
  check "$label: status 0" test "$status" -eq 0
  check "$label: writes $written" test -s "$work/$written"
  if [ $name = plot ]; then
    check "$label: says so" contains "$out" "selvorin-plot: wrote $written from "
  fi
  rm -f "$work/$written"
done <<'EOF_TABLE'
plot|-oa.svg|a.svg
plot|-o b.svg|b.svg
plot|--output c.svg|c.svg
plot|--output=d.svg|d.svg
plot|--out=e.svg|e.svg
plot|selvorin.txt -o f.svg|f.svg
plot|-o g.svg selvorin.txt|g.svg
plot|-o h.svg -- selvorin.txt|h.svg
plot|--output=-x.svg|-x.svg
plot|--frame=inertial -o i.svg|i.svg
plot|-oj.svg --frame inertial|j.svg
plot|selvorin.txt --fr=rotating -o k.svg|k.svg
accuracy|--picture a.svg|a.svg
accuracy|--picture=b.svg|b.svg
accuracy|--svg=c.svg|c.svg
accuracy|--svg d.svg|d.svg
EOF_TABLE

# --frame rotating is the picture drawn without it, byte for byte; the
# inertial one is another.
start "$plot" -o default.svg
start "$plot" --frame rotating -o rotating.svg
start "$plot" --frame inertial -o inertial.svg
check "--frame rotating: the default picture" cmp -s "$work/default.svg" "$work/rotating.svg"
check "--frame inertial: another picture" test -s "$work/inertial.svg" -a \
  "$(cmp -s "$work/default.svg" "$work/inertial.svg"; echo $?)" = 1
rm -f "$work"/*.svg

# "wrote ... (N positions)", the noun as the count has it: a report of one
# position, cut from the reference after its first trace row.
awk 'NR <= 8' "$testdata/reference/selvorin.txt" >"$work/one.txt"
start "$plot" one.txt -o one.svg
check "a report of one position: drawn" test "$status" -eq 0
check "a report of one position: '(1 position)'" contains "$out" "from one.txt (1 position)"
start "$plot" -o many.svg
check "the reference: '(1000 positions)'" contains "$out" "(1000 positions)"
rm -f "$work"/*.svg "$work"/*.txt

# Every option that --help lists has its entry in the manual page (written
# there with the roff minus, \-).
for name in plot accuracy orbit; do
  case $name in plot) program=$plot ;; accuracy) program=$accuracy ;; orbit) program=$orbit ;; esac
  start "$program" --help
  page=$man_dir/selvorin-$name.1
  for option in $(grep -oE '^  (-[a-z], )?--?[a-z][a-z-]*' <<<"$out" | tr -d ','); do
    check "selvorin-$name: $option in its page" grep -qF -- "${option//-/\\-}" "$page"
  done
done

finish
