#!/usr/bin/env bash
# selvorin-plot as a user meets it, in scratch directories:
#   plot_program_test.sh PATH/TO/selvorin-plot PATH/TO/testdata
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program testdata -- "$@"
report=$testdata/reference/selvorin.txt

# only DIR NAME...: DIR holds exactly these names besides out and err (no
# temporary file left behind).
only() {
  local dir=$1
  shift
  local want have
  want=$(printf '%s\n' "$@" out err | sort)
  have=$(ls -A "$dir" | sort)
  [ "$want" = "$have" ] || { echo "  in $dir: $(echo $have)"; return 1; }
}


# Help.
mkdir "$work/help"
run "$work/help" "$program" --help
check "--help: status 0" test "$status" -eq 0
check "--help: usage" has "$work/help/out" "Usage: selvorin-plot [REPORT]... [-o OUT]"
run "$work/help" "$program" -h
check "-h: status 0 and usage" has "$work/help/out" "-o OUT"

# The defaults: selvorin.txt in, selvorin.svg out.
mkdir "$work/plain"
cp "$report" "$work/plain/selvorin.txt"
run "$work/plain" "$program"
check "default run: status 0" test "$status" -eq 0
check "default run: selvorin.svg written" test -s "$work/plain/selvorin.svg"
check "default run: says what it wrote" has "$work/plain/out" "wrote selvorin.svg from selvorin.txt"
check "default run: no warning" test ! -s "$work/plain/err"
check "default run: nothing else left" only "$work/plain" selvorin.txt selvorin.svg

# An LF copy of the report gives the same picture.
mkdir "$work/lf"
tr -d '\r' <"$report" >"$work/lf/selvorin.txt"
run "$work/lf" "$program" selvorin.txt -o picture.svg
check "LF report: status 0" test "$status" -eq 0
check "LF report: the same picture" cmp -s "$work/lf/picture.svg" "$work/plain/selvorin.svg"

# Wrong command lines: status 1, a hint, no picture.
mkdir "$work/usage"
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  run "$work/usage" "$program" $args
  check "'$args': status 1" test "$status" -eq 1
  check "'$args': $message" has "$work/usage/err" "$message"
  check "'$args': points to --help" has "$work/usage/err" "Try 'selvorin-plot --help'."
done <<'EOF'
-x|selvorin-plot: unknown option '-x'
-o|selvorin-plot: -o needs the name of the picture to write
a.txt b.txt --label 1 --label 2 --label 3|selvorin-plot: 3 labels (--label) for 2 reports
a.txt b.txt --frame inertial|selvorin-plot: several reports are drawn together in the rotating frame
-o a.svg -o b.svg|selvorin-plot: -o is given more than once
EOF
# An empty name, which the table above cannot hold.
run "$work/usage" "$program" -o ''
check "-o '': status 1" test "$status" -eq 1
check "-o '': message" has "$work/usage/err" "selvorin-plot: -o needs the name of the picture to write"
check "wrong command lines: no picture" only "$work/usage"

# Bad reports: the message names the file (and the line), the status says
# which kind, an older picture survives and no temporary file is left.
mkdir "$work/bad"
printf 'old picture\n' >"$work/bad/selvorin.svg"
cp "$testdata/reference/trajectory.csv" "$work/bad/trajectory.csv"
sed '500s/.*/  4930         -0.42x13          0.41237\r/' "$report" >"$work/bad/broken.txt"
: >"$work/bad/empty.txt"
# A row at 1.79e308, about the largest double: refused, at once.
{ head -n 7 "$report"; printf '   10   179%0306d.00000   0.00000\r\n' 0; } >"$work/bad/far.txt"
# 17 MiB of newlines, over the reader's limit: refused at its first line, as
# read, not after the whole file.
head -c $((17 << 20)) /dev/zero | tr '\0' '\n' >"$work/bad/newlines.txt"
while IFS='|' read -r name want_status message; do
  run "$work/bad" "$program" "$name"
  check "$name: status $want_status" test "$status" -eq "$want_status"
  check "$name: message" has "$work/bad/err" "$message"
  check "$name: the old picture survives" has "$work/bad/selvorin.svg" "old picture"
done <<'EOF'
missing.txt|2|selvorin-plot: cannot read the report missing.txt: No such file or directory
trajectory.csv|3|selvorin-plot: trajectory.csv:1: not a Selvorin report
broken.txt|3|selvorin-plot: broken.txt:500: malformed trace row "  4930         -0.42x13          0.41237"
empty.txt|3|selvorin-plot: empty.txt:1: the file is empty
far.txt|3|selvorin-plot: far.txt:8: trace row for step 10 is too far out to draw
newlines.txt|3|selvorin-plot: newlines.txt:1: not a Selvorin report
EOF
check "bad reports: nothing left behind" only "$work/bad" selvorin.svg trajectory.csv broken.txt \
  empty.txt far.txt newlines.txt

# A report cut short by a fault is drawn, with a warning, status 0.
mkdir "$work/cut"
cp "$testdata/plot/cut_short.txt" "$work/cut/selvorin.txt"
run "$work/cut" "$program"
check "cut short: status 0" test "$status" -eq 0
check "cut short: warning" has "$work/cut/err" \
  "selvorin-plot: warning: selvorin.txt:98: the report is cut short after 90 of 1000 trace rows"
check "cut short: picture written" test -s "$work/cut/selvorin.svg"

# The picture cannot be written: status 4, the reason, an older picture and
# the folder as they were.
mkdir -p "$work/fail/taken.svg"
cp "$report" "$work/fail/selvorin.txt"
printf 'old picture\n' >"$work/fail/old.svg"
while IFS='|' read -r out message; do
  run "$work/fail" "$program" -o "$out"
  check "-o $out: status 4" test "$status" -eq 4
  check "-o $out: message" has "$work/fail/err" "$message"
done <<'EOF'
no-folder/p.svg|selvorin-plot: cannot write the picture no-folder/p.svg: No such file or directory
taken.svg|selvorin-plot: cannot write the picture taken.svg: Is a directory
EOF
# A write of the temporary file fails (a file size limit of 8 KiB: the
# program ignores the signal, so that the write reports it).
(cd "$work/fail" && ulimit -f 8 && "$program" -o old.svg >out 2>err)
status=$?
check "write fails: status 4" test "$status" -eq 4
check "write fails: message" has "$work/fail/err" \
  "selvorin-plot: cannot write the picture old.svg: File too large"
check "write fails: the old picture survives" has "$work/fail/old.svg" "old picture"
check "failed writes: nothing left behind" only "$work/fail" selvorin.txt old.svg taken.svg

# Where the picture goes: standard output, a name of it, a link (written
# through), a named pipe and a device (written in place); permission bits kept.
picture=$work/plain/selvorin.svg
mkdir -p "$work/paths/real"
cp "$report" "$work/paths/selvorin.txt"
run "$work/paths" "$program" -o -
check "-o -: status 0" test "$status" -eq 0
check "-o -: the picture on standard output" cmp -s "$work/paths/out" "$picture"
check "-o -: the line on standard error" has "$work/paths/err" \
  "selvorin-plot: wrote to standard output from selvorin.txt"
run "$work/paths" "$program" -o /dev/stdout
check "-o /dev/stdout: status 0" test "$status" -eq 0
check "-o /dev/stdout, a file: the picture alone" cmp -s "$work/paths/out" "$picture"
(cd "$work/paths" && "$program" -o /dev/stdout 2>err | cat >piped)
check "-o /dev/stdout, a pipe: the picture alone" cmp -s "$work/paths/piped" "$picture"
mkfifo "$work/paths/pipe.svg"
cat "$work/paths/pipe.svg" >"$work/paths/from-pipe" &
run "$work/paths" "$program" -o pipe.svg
wait
check "-o a named pipe: status 0" test "$status" -eq 0
check "-o a named pipe: the picture through it" cmp -s "$work/paths/from-pipe" "$picture"
check "-o a named pipe: still a pipe" test -p "$work/paths/pipe.svg"
run "$work/paths" "$program" -o /dev/null
check "-o /dev/null: status 0" test "$status" -eq 0
check "-o /dev/null: still a device" test -c /dev/null
printf 'old picture\n' >"$work/paths/real/p.svg"
chmod 600 "$work/paths/real/p.svg"
ln -s real/p.svg "$work/paths/link.svg"
run "$work/paths" "$program" -o link.svg
check "-o a link: status 0" test "$status" -eq 0
check "-o a link: the link stays" test -L "$work/paths/link.svg"
check "-o a link: the file it names is the picture" cmp -s "$work/paths/real/p.svg" "$picture"
check "-o a link: its mode 600 kept" test "$(stat -c %a "$work/paths/real/p.svg")" = 600
check "-o a link: nothing left beside the file" test "$(ls -A "$work/paths/real")" = p.svg
check "output paths: nothing else left" only "$work/paths" selvorin.txt real link.svg pipe.svg \
  from-pipe piped

# The console: a failed write to standard output is an error (status 5); a
# reader that closed its pipe is not.
if [ -c /dev/full ]; then
  for option in --help --version; do
    (cd "$work/help" && "$program" $option >/dev/full 2>err)
    check "$option >/dev/full: status 5" test $? -eq 5
    check "$option >/dev/full: message" has "$work/help/err" \
      "selvorin-plot: cannot write to standard output: No space left on device"
  done
  (cd "$work/paths" && "$program" -o full.svg >/dev/full 2>err)
  check "'wrote' to /dev/full: status 5" test $? -eq 5
  check "'wrote' to /dev/full: message" has "$work/paths/err" \
    "selvorin-plot: cannot write to standard output: No space left on device"
  check "'wrote' to /dev/full: the picture is written" cmp -s "$work/paths/full.svg" "$picture"
fi
# The reader (true) is gone before the program starts to write.
(sleep 0.5; cd "$work/paths" && "$program" -o closed.svg 2>err; echo $? >status) | true
check "closed pipe: status 0" test "$(cat "$work/paths/status")" = 0
check "closed pipe: no complaint" test ! -s "$work/paths/err"
check "closed pipe: the picture is written" cmp -s "$work/paths/closed.svg" "$picture"

# The picture never replaces the report it is drawn from.
mkdir "$work/same"
cp "$report" "$work/same/r.txt"
run "$work/same" "$program" r.txt -o ./r.txt --format svg
check "-o the report: status 1" test "$status" -eq 1
check "-o the report: message" has "$work/same/err" "the picture ./r.txt would replace the report"
check "-o the report: report intact" cmp -s "$work/same/r.txt" "$report"

# A folder that cannot be written (root may write anyway: then skip): no
# new picture can be made there, but the user's own old picture is written
# in place, as the shell would write it.
mkdir "$work/ro"
cp "$report" "$work/ro/selvorin.txt"
printf 'old picture\n' >"$work/ro/selvorin.svg"
chmod a-w "$work/ro"
if ! touch "$work/ro/probe" 2>/dev/null; then
  (cd "$work/ro" && "$program" -o new.svg >"$work/ro.out" 2>"$work/ro.err")
  check "read-only folder, a new name: status 4" test $? -eq 4
  check "read-only folder, a new name: message" has "$work/ro.err" \
    "cannot write the picture new.svg: Permission denied"
  (cd "$work/ro" && "$program" >"$work/ro.out" 2>"$work/ro.err")
  check "read-only folder, an old picture: status 0" test $? -eq 0
  check "read-only folder, an old picture: written in place" \
    cmp -s "$work/ro/selvorin.svg" "$work/plain/selvorin.svg"
fi

# Runs of other systems, drawn from the file alone: the bodies by name, the
# system's unit; an impact marked with a cross and labelled.
systems=$testdata/orbit_systems
mkdir "$work/systems"
run "$work/systems" "$program" "$systems/sun-jupiter.txt" -o jupiter.svg
check "sun-jupiter: status 0" test "$status" -eq 0
for text in ">Sun<" ">Jupiter<" "Rotating Sun–Jupiter frame" ">km<" "1 unit = 778,479,000 km"; do
  check "sun-jupiter: $text" grep -qF "$(printf "$text")" "$work/systems/jupiter.svg"
done
check "sun-jupiter: no miles, no Earth" test "$(grep -c 'miles\|Earth' "$work/systems/jupiter.svg")" -eq 0
run "$work/systems" "$program" "$systems/into-the-moon.txt" -o moon.svg
check "an impact: status 0" test "$status" -eq 0
check "an impact: the cross" grep -q '<g id="impact-mark">' "$work/systems/moon.svg"
check "an impact: told in the legend" grep -q 'ended inside the Moon at step 74' "$work/systems/moon.svg"
check "an impact: no closest return" test "$(grep -c 'closest-return' "$work/systems/moon.svg")" -eq 0
run "$work/systems" "$program" "$systems/mu-0.3.txt" -o own.svg
check "a pair of its own: status 0" test "$status" -eq 0
check "a pair of its own: its names, no days" test "$(grep -c '>primary<' "$work/systems/own.svg"),$(
  grep -c ' days' "$work/systems/own.svg")" = "1,0"

# Views: --around a body holds the path near it, cut at the plot's edge;
# --view the window given. Bad values and unknown bodies are refused.
run "$work/systems" "$program" "$systems/into-the-moon.txt" --around moon -o around.svg
check "--around moon: status 0" test "$status" -eq 0
check "--around moon: the impact's label" grep -q 'Impact on Moon: 0.32 days' "$work/systems/around.svg"
check "--around moon: cut at the plot's edge" grep -q 'clip-path="url(#plot-clip)"' \
  "$work/systems/around.svg"
# The x axis's ticks lie between the start (0.95) and the Moon's far side.
ticks=$(grep -o 'class="x-tick-label"[^>]*>[^<]*' "$work/systems/around.svg" | sed 's/.*>//' | tr '\n' ' ')
check "--around moon: ticks from 0.95 to 0.99 ($ticks)" \
  awk -v t="$ticks" 'BEGIN { n = split(t, v, " "); exit !(n >= 3 && v[1] >= 0.94 && v[n] <= 1.0) }'
run "$work/systems" "$program" "$report" --view 0.5,1.3,-0.4,0.4 -o view.svg
check "--view: status 0" test "$status" -eq 0
check "--view: the window's ticks" test "$(grep -o 'class="x-tick-label"[^>]*>[^<]*' \
  "$work/systems/view.svg" | sed 's/.*>//' | head -1)" = "0.5"
# A view a millionth wide about the row of step 500 (0.99804, -0.45121): the
# path is cut near the plot, not written out billions of px away (which a
# renderer strokes for minutes).
run "$work/systems" "$program" "$report" --view 0.998039,0.998041,-0.451211,-0.451209 \
  -o narrow.svg
check "narrow --view: status 0" test "$status" -eq 0
far=$(grep -o '<path id="trajectory" d="[^"]*"' "$work/systems/narrow.svg" | grep -o '[-0-9.]*,[-0-9.]*' |
  tr ',' '\n' | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
check "narrow --view: the path within the plot's reach ($far px)" awk -v m="$far" 'BEGIN { exit !(m > 0 && m < 2000) }'
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  run "$work/systems" "$program" "$report" $args
  check "$args: status 1" test "$status" -eq 1
  check "$args: says '$message'" has "$work/systems/err" "selvorin-plot: $message"
done <<'EOF_TABLE'
--around venus -o x.svg|--around 'venus': the report's bodies are Earth and Moon (or primary and secondary)
--view 1,0,0,1 -o x.svg|--view '1,0,0,1': four numbers X0,X1,Y0,Y1 with X0 < X1 and Y0 < Y1
--view 0,1,0 -o x.svg|--view '0,1,0': four numbers
--view 0,1,0,1 --around moon -o x.svg|give one of --view and --around, once
--frame inertial --around moon -o x.svg|--view and --around draw the rotating frame
-o orbit.gif|-o orbit.gif: the ending .gif is no picture format of this program (svg, png, pdf); give --format
EOF_TABLE
check "-o orbit.gif: nothing written" test ! -e "$work/systems/orbit.gif"

# Several reports of one system in one picture: each path in its colour with
# its legend entry (--label, else the file's name); different systems refused.
run "$work/systems" "$program" "$report" "$testdata/plot/far_from_the_earth.txt" --label built-in \
  -o both.svg
check "two reports: status 0" test "$status" -eq 0
check "two reports: the second path" grep -q '<path id="trajectory-2"' "$work/systems/both.svg"
check "two reports: the legend's names" test "$(grep -c '>built-in<\|>.*far_from_the_earth.txt<' \
  "$work/systems/both.svg")" -ge 2
run "$work/systems" "$program" "$report" "$systems/sun-jupiter.txt" -o mixed.svg
check "two systems: status 1" test "$status" -eq 1
check "two systems: refused" has "$work/systems/err" "are runs of different systems (earth-moon, "
check "two systems: no picture" test ! -e "$work/systems/mixed.svg"
# Two mass fractions of one pair: each as its report gives it.
run "$work/systems" "$program" "$report" "$testdata/plot/arenstorf.txt" -o mixed.svg
check "two mass fractions: status 1" test "$status" -eq 1
check "two mass fractions: as the reports give them" has "$work/systems/err" \
  "(earth-moon, mu 0.01212856276531231; earth-moon, mu 0.012277471)"
run "$work/systems" "$program" "$report" -o orbit.gif --format svg
check "-o orbit.gif --format svg: status 0" test "$status" -eq 0

finish
