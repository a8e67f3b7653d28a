#!/usr/bin/env bash
# The command lines of selvorin-plot, selvorin-accuracy and selvorin-orbit
# that do not draw or compute: --version, --help, and the refusals, one row
# of the table each (selvorin-orbit's refusals are in orbit_test.sh).
#   options_test.sh PATH/TO/selvorin-plot PATH/TO/selvorin-accuracy VERSION MAN_DIR
#                   PATH/TO/selvorin-orbit
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments plot accuracy version man_dir orbit -- "$@"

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
plot|--help|0|  --version     show the version and end|
accuracy|--help|0|Usage: selvorin-accuracy [--picture FILE] [--format |
accuracy|-h|0|Exit status: 0 the tables (and the picture) are written; 1 the command line|
plot|--versions|1||selvorin-plot: unknown option '--versions'
accuracy|-x|1||selvorin-accuracy: unknown option '-x'
accuracy|--version=2|1||selvorin-accuracy: unknown option '--version=2'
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
plot|--format png --format pdf|1||selvorin-plot: --format is given more than once
accuracy|--svg -|1||selvorin-accuracy: --svg -: standard output carries the tables; give the picture a file name (./- for a file named -)
EOF_TABLE

# --version prints the version line and nothing more.
start "$plot" --version
check "selvorin-plot --version: one line" test "$out" = "selvorin-plot $version"
start "$accuracy" --version
check "selvorin-accuracy --version: one line" test "$out" = "selvorin-accuracy $version"
start "$orbit" --version
check "selvorin-orbit --version: one line" test "$out" = "selvorin-orbit $version"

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
