#!/usr/bin/env bash
# selvorin-orbit as a script meets it, in scratch folders: the built-in run
# byte for byte, a table of bad command lines, the faults, the CSV on
# standard output, the periodic orbit of Arenstorf coming back to its start.
#   orbit_test.sh PATH/TO/selvorin-orbit DIR/WITH/REFERENCE CONSTANTS_HEADER FAULTS
# FAULTS is OFF where the arithmetic cannot trap (the faults are not tried).
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program reference constants faults -- "$@"
golden=$reference/selvorin.txt
mu=$(sed -n 's/^constexpr double earth_moon_mu = \(.*\);$/\1/p' "$constants")

# The built-in run, on standard output and on -o: selvorin's report.
mkdir "$work/plain"
run "$work/plain" "$program"
check "no option: status 0" test "$status" -eq 0
check "no option: selvorin.txt on standard output" cmp -s "$work/plain/out" "$golden"
check "no option: nothing on standard error" test ! -s "$work/plain/err"
check "no option: no file made" test "$(ls "$work/plain")" = "$(printf 'err\nout')"
run "$work/plain" "$program" -o report.txt
check "-o: status 0" test "$status" -eq 0
check "-o: selvorin.txt" cmp -s "$work/plain/report.txt" "$golden"
check "-o: nothing on standard output" test ! -s "$work/plain/out"

# /dev/stdout and /dev/fd/1 are standard output itself: a file the shell
# opened for appending is appended to, not started afresh.
(cd "$work/plain" && "$program" --steps 20 --every 10 -o short.txt --csv short.csv)
for name in /dev/stdout /dev/fd/1; do
  echo precious >"$work/plain/log"
  (cd "$work/plain" && "$program" --steps 20 --every 10 -o other.txt --csv "$name" >>log)
  check "--csv $name >>log: appended" cmp -s "$work/plain/log" \
    <(echo precious; cat "$work/plain/short.csv")
  echo precious >"$work/plain/log"
  (cd "$work/plain" && "$program" --steps 20 --every 10 -o "$name" >>log)
  check "-o $name >>log: appended" cmp -s "$work/plain/log" \
    <(echo precious; cat "$work/plain/short.txt")
done

# A reader that leaves a pipe early is no failure, of the report or of the
# CSV: status 0, nothing said.
for args in "--steps 100000" "--steps 100000 -o /dev/null --csv -"; do
  # shellcheck disable=SC2086
  (cd "$work/plain" && "$program" $args 2>pipe-err | head -c 100 >/dev/null
    exit "${PIPESTATUS[0]}")
  check "$args | head: status 0" test $? -eq 0
  check "$args | head: nothing on standard error but the drift's warning" \
    test "$(grep -vc 'warning: the Jacobi constant drifts' "$work/plain/pipe-err")" -eq 0
done

# A tool for scripts: it reads no key (what waits on standard input is left
# for the next reader), and on a terminal (script lends one) its progress
# line on standard error updates in place and is cleared at the end.
printf 'a key\n' >"$work/plain/keys"
(cd "$work/plain" && { "$program" -o keyed.txt >out 2>err && cat >rest; } <keys)
check "no key read: the input left as it was" cmp -s "$work/plain/rest" "$work/plain/keys"
check "no key read: selvorin.txt" cmp -s "$work/plain/keyed.txt" "$golden"
if command -v script >/dev/null; then
  (cd "$work/plain" &&
    script -qec "$(printf '%q ' "$program") -o tty.txt" /dev/null </dev/null >terminal)
  check "terminal: status 0" test $? -eq 0
  check "terminal: selvorin.txt" cmp -s "$work/plain/tty.txt" "$golden"
  check "terminal: the progress line rewritten in place" \
    grep -qE $'^(\rselvorin-orbit: step [0-9]+ of 10000)+\r\e\\[K$' "$work/plain/terminal"
  # A fault clears the progress line before its message.
  if [ "$faults" = ON ]; then
    read -r _ fault_name <"$reference/start_far/fault.txt"
    (cd "$work/plain" && script -qec "$(printf '%q ' "$program") --start=2e153,0,0,0 -o far.txt" \
      /dev/null </dev/null >far-terminal)
    check "terminal, a fault: status 3" test $? -eq 3
    check "terminal, a fault: the progress line cleared before the message" \
      cmp -s <(tr -d '\r' <"$work/plain/far-terminal" |
        sed 's/^.*selvorin-orbit: step [0-9]* of 10000//') \
      <(printf '\e[KFloating point error: %s.\nAbnormal program termination\n' "$fault_name")
  fi
else
  echo "script (util-linux) not found: the progress line on a terminal is not tried"
fi

# The CSV on standard output beside a report in a file.
run "$work/plain" "$program" --steps 20 --every 10 -o short.txt --csv -
check "--csv -: status 0" test "$status" -eq 0
check "--csv -: the header and three rows" \
  test "$(head -1 "$work/plain/out"),$(wc -l <"$work/plain/out")" = "step,t,x,y,vx,vy,jacobi,4"
check "--csv -: the start first" test "$(sed -n 2p "$work/plain/out" | cut -d, -f1-6)" = \
  "0,0,1.2,0,0,-1.04935751"

# Bad command lines: status 1, a message naming the option, and no file
# created or emptied (old.txt and old.csv are there before).
while IFS='|' read -r args message; do
  dir=$work/bad
  rm -rf "$dir"
  mkdir "$dir"
  echo precious >"$dir/old.txt"
  echo precious >"$dir/old.csv"
  # shellcheck disable=SC2086
  run "$dir" "$program" -o old.txt --csv old.csv $args
  label="selvorin-orbit $args"
  check "$label: status 1" test "$status" -eq 1
  check "$label: says '$message'" has "$dir/err" "selvorin-orbit: $message"
  check "$label: points to --help" has "$dir/err" "Try 'selvorin-orbit --help'."
  check "$label: nothing on standard output" test ! -s "$dir/out"
  check "$label: no file created or emptied" test "$(cat "$dir/old.txt" "$dir/old.csv")" = \
    "$(printf 'precious\nprecious')" -a "$(ls "$dir" | wc -l)" -eq 4
done <<'EOF_TABLE'
--step 0|--step '0': the step must not be 0
--step nan|--step 'nan': not a finite number
--step inf|--step 'inf': not a finite number
--step 1e999|--step '1e999': beyond the range of a double
--step 0x1p-10|--step '0x1p-10': not a number
--step 0.001x|--step '0.001x': not a number
--steps 0|--steps '0': must be a whole number from 1 to 2147483647
--steps 2147483648|--steps '2147483648': must be a whole number from 1 to 2147483647
--steps 99999999999999999999|--steps '99999999999999999999': must be a whole number from 1 to 2147483647
--steps 1.5|--steps '1.5': not a whole number
--steps -3|--steps '-3': must be a whole number from 1 to 2147483647
--every 0|--every '0': must be a whole number from 1 to 2147483647
--every 20000|--every 20000: more than the 10000 steps of the run (--steps)
--return-after -1|--return-after '-1': must be a whole number from 0 to 2147483647
--return-after 10000|--return-after 10000: the return search would look at no step of the 10000 (--steps)
--mu 0.6|--mu '0.6': must lie from 0 to 0.5
--mu -0.1|--mu '-0.1': must lie from 0 to 0.5
--mu moon|--mu 'moon': not a number
--mu nan|--mu 'nan': not a finite number
--start 1,2,3|--start '1,2,3': needs four numbers X,Y,VX,VY, found 3
--system venus|--system 'venus': no such system (--list-systems shows them)
--system|--system needs a value
--radii 1,2,3|--radii '1,2,3': needs two radii R1,R2
--radii 1,-2|--radii '1,-2': R2 '-2' is below 0
--mu 0.1 --radii 0.6,0.5|--radii 0.6,0.5: the bodies would overlap
--start 1,2,3,4,5|--start '1,2,3,4,5': needs four numbers X,Y,VX,VY, found 5
--start 1,2,,4|--start '1,2,,4': VX '' is not a number
--start 1,inf,3,4|--start '1,inf,3,4': Y 'inf' is not a finite number
--steps|--steps needs a value
--tilt 3|unknown option '--tilt'
-x|unknown option '-x'
extra|unexpected argument 'extra'
--csv old.txt|-o and --csv name the same file old.txt; give two names
-o - --csv -|the report and the CSV cannot both go to standard output
-o /dev/stdout --csv -|the report and the CSV cannot both go to standard output
-o - --csv /dev/fd/1|the report and the CSV cannot both go to standard output
-o - --csv out|out is standard output too, where the report goes; give two files
-o out --csv -|out is standard output too, where the CSV goes; give two files
EOF_TABLE

# A file that cannot be made (status 2): the other file is not emptied, or
# not left behind where the trial made it. old.txt and old.csv are there
# before; "folder" is a folder.
# arguments | the message
while IFS='|' read -r args message; do
  dir=$work/unmade
  rm -rf "$dir"
  mkdir "$dir" "$dir/folder"
  echo precious >"$dir/old.txt"
  echo precious >"$dir/old.csv"
  # shellcheck disable=SC2086
  run "$dir" "$program" $args
  check "$args: status 2" test "$status" -eq 2
  check "$args: says '$message'" has "$dir/err" "selvorin-orbit: $message"
  check "$args: no file emptied or left" test "$(cat "$dir/old.txt" "$dir/old.csv")" = \
    "$(printf 'precious\nprecious')" -a "$(ls "$dir" | tr '\n' ' ')" = \
    "err folder old.csv old.txt out "
done <<'EOF_TABLE'
-o old.txt --csv no/c.csv|cannot create the CSV no/c.csv: No such file or directory
-o new.txt --csv no/c.csv|cannot create the CSV no/c.csv: No such file or directory
-o old.txt --csv folder|cannot create the CSV folder: Is a directory
-o no/r.txt --csv old.csv|cannot create the report no/r.txt: No such file or directory
-o folder --csv new.csv|cannot create the report folder: Is a directory
EOF_TABLE

# A file-size limit of 8 KiB, below the report and the CSV: an ordinary
# write error for each file (status 2), not a death by SIGXFSZ.
# arguments | the files it names, by commas
while IFS='|' read -r args files; do
  dir=$work/limit
  rm -rf "$dir"
  mkdir "$dir"
  # shellcheck disable=SC2086
  (cd "$dir" && ulimit -f 8 && "$program" $args </dev/null >out 2>err)
  status=$?
  check "ulimit -f 8, $args: status 2" test "$status" -eq 2
  IFS=, read -ra files <<<"$files"
  check "ulimit -f 8, $args: a message for each file" test "$(wc -l <"$dir/err")" -eq ${#files[@]}
  for file in "${files[@]}"; do
    check "ulimit -f 8, $args: $file" has "$dir/err" "cannot write $file: File too large"
  done
done <<'EOF_TABLE'
-o r.txt --csv c.csv|the report r.txt,the CSV c.csv
--steps 5000|the report standard output
EOF_TABLE

# Faults as the run's: the message, status 3, and of the report only what
# its stream had written out before the fault: the C library writes in
# blocks of the file's block size (glibc) or smaller ones (musl), so the
# report ends short of the rows the run put in, by less than a block.
[ "$faults" = ON ] && while IFS='|' read -r name start ref; do
  dir=$work/$ref
  mkdir "$dir"
  read -r _ fault_name <"$reference/$ref/fault.txt"
  run "$dir" "$program" "--start=$start" --on-impact continue -o report.txt
  check "$name: status 3" test "$status" -eq 3
  check "$name: the fault message" cmp -s "$dir/err" \
    <(printf 'Floating point error: %s.\nAbnormal program termination\r\n' "$fault_name")
  size=$(wc -c <"$dir/report.txt")
  block=$(stat -c %o "$dir/report.txt")
  # After its header (the run line's and the built-in one), the rows the
  # reference's run puts in, as far as the blocks go.
  sed '1,/^ i  /d' "$dir/report.txt" >"$dir/rows"
  sed '1,/^ i  /d' "$reference/$ref/stream.txt" >"$dir/rows-put"
  written=$(wc -c <"$dir/rows")
  put=$(wc -c <"$dir/rows-put")
  check "$name: the rows are the run's" cmp -s "$dir/rows" <(head -c "$written" "$dir/rows-put")
  check "$name: the buffer is not written out ($written of $put bytes of rows)" \
    test "$size" -eq 0 -o "$written" -lt "$put"
  check "$name: less than a block kept back" test $((put - written)) -lt "$block"
done <<EOF_TABLE
start at the Earth's centre|-$mu,0,0,0|start_earth
start far out|2e153,0,0,0|start_far
EOF_TABLE

# The searches' minima are points of the run: the least distance over the
# steps each looks at, worked out here from the run's own CSV (every step),
# far from the Earth and from the start as near them.
# start | the point measured from (x,y) | the first step looked at | what
while IFS='|' read -r start from first what; do
  dir=$work/minima
  rm -rf "$dir"
  mkdir "$dir"
  run "$dir" "$program" "--start=$start" --on-impact continue --steps 2000 --every 1 -o r.txt \
    --csv c.csv
  check "$what: status 0" test "$status" -eq 0
  block=$(tr -d '\r' <"$dir/r.txt" | sed -n "/^Closest approach to $what/,/^real distance/p")
  got=$(sed -n 's/^normalized time.* : *\([-0-9.]*\)$/\1/p; s/^normalized distance.* : *\([-0-9.]*\)$/\1/p' \
    <<<"$block" | tr '\n' ' ')
  want=$(awk -F, -v from="$from" -v first="$first" 'BEGIN { split(from, p, ":") }
    NR > 1 && $1 >= first { d = sqrt(($3 - p[1]) ^ 2 + ($4 - p[2]) ^ 2)
      if (best == "" || d < best) { best = d; at = $2 } }
    END { printf "%.5f %.5f ", at, best }' "$dir/c.csv")
  check "$start, closest approach to $what: $got, from the CSV $want" test "$got" = "$want"
done <<EOF_TABLE
15,0,0,0|-$mu:0|1|Earth
-0.0121,0,0,0|-$mu:0|1|Earth
0.03787143723,0,0,14|0.03787143723:0|201|original position
EOF_TABLE
run "$work/minima" "$program" --steps 20000 -o long.txt
check "--steps 20000: the return search after a tenth of the steps" \
  has "$work/minima/long.txt" "20000 steps, return search after step 2000"

# Impacts. A start inside a body is a wrong command line (status 1, no file
# touched), the body and the distance named; a step inside a body ends the
# run (status 4): the report's impact line, the CSV's last row the step's,
# the message on standard error. --on-impact continue steps on.
mkdir "$work/impact"
run "$work/impact" "$program" --start=-0.00712856276531231,0,0,0 -o r.txt
check "start inside the Earth: status 1" test "$status" -eq 1
check "start inside the Earth: the body and the distance" has "$work/impact/err" \
  "selvorin-orbit: --start: inside Earth, 1190.00000 miles from its centre, within its radius of 4,000 miles"
check "start inside the Earth: no report" test ! -e "$work/impact/r.txt"
# (0.99905 - (1 - mu)) x 778,479,000 km = 3021.395277 km (mpmath)
run "$work/impact" "$program" --system sun-jupiter --start 0.99905,0,0,0 -o r.txt
check "start inside Jupiter: in km" has "$work/impact/err" \
  "selvorin-orbit: --start: inside Jupiter, 3021.39528 km from its centre, within its radius of 69,911 km"
run "$work/impact" "$program" --start 0.95,0,0,0 -o moon.txt --csv moon.csv
check "into the Moon: status 4" test "$status" -eq 4
check "into the Moon: said on standard error" test "$(head -1 "$work/impact/err")" = \
  "selvorin-orbit: impact on Moon at step 74, t = 0.07400 time units (0.32190 days): the run ends there (--on-impact continue steps on)"
check "into the Moon: the report's impact line" has "$work/impact/moon.txt" \
  "impact on Moon at step 74, t = 0.07400 time units (0.32190 days), (x, y) = (0.98477, -0.00076)"
check "into the Moon: no return search" has "$work/impact/moon.txt" \
  "none: the run ended before the return search's first step"
# The CSV's last row is inside the Moon, the one before outside (awk's doubles).
check "into the Moon: the CSV ends at the impact" test "$(awk -F, -v mu="$mu" \
  'NR > 1 { d = sqrt(($3 - 1 + mu) ^ 2 + $4 ^ 2) * 238000; last = $1 " " (d < 1080) }
   END { print last }' "$work/impact/moon.csv")" = "74 1"
run "$work/impact" "$program" --start 0.95,0,0,0 --on-impact continue -o through.txt
check "--on-impact continue: status 0" test "$status" -eq 0
check "--on-impact continue: no impact line" test "$(grep -c '^impact' "$work/impact/through.txt")" -eq 0
check "--on-impact continue: the drift's warning" has "$work/impact/err" \
  "selvorin-orbit: warning: the Jacobi constant drifts by "
run "$work/impact" "$program" --mu 0.01 --start 0.95,0,0,0 -o own.txt
check "a pair of its own has no radii: status 0" test "$status" -eq 0
run "$work/impact" "$program" --mu 0.01 --radii 0.01,0.01 --start 0.95,0,0,0 -o own.txt
check "--radii: an impact on the secondary" test "$status,$(grep -c '^impact on secondary at step' \
  "$work/impact/own.txt")" = "4,1"

# The energy: the built-in start at ten times the step drifts by 73, warned
# of with a smaller step; at the built-in step by less than a thousandth.
run "$work/impact" "$program" --step 0.01 -o coarse.txt
check "--step 0.01: status 0" test "$status" -eq 0
check "--step 0.01: the warning" test "$(cat "$work/impact/err")" = \
  "selvorin-orbit: warning: the Jacobi constant drifts by 73.2703404366182 (from 2.083177860745959 at the start, after step 181; tolerance 0.002083177860745959): the step 0.01 is too large for this orbit; try --step 0.0001"
check "--step 0.01: the report's lines" test "$(tr -d '\r' <"$work/impact/coarse.txt" | tail -5)" = \
  "$(printf '%s\n' 'Jacobi constant over the run:' '=============================' \
    'at the start : 2.083177860745959' 'at the end : -24.110267414046305' \
    'largest drift from the start : 73.2703404366182 (after step 181)')"
run "$work/impact" "$program" --steps 10001 -o fine.txt
check "--steps 10001: no warning" test ! -s "$work/impact/err"

# Other systems: --list-systems shows the table; a run in another system
# names its bodies and gives its units; a pair of its own (--mu alone) has
# the lines in normalized units only, and --mu with --system keeps the
# system's names and units.
mkdir "$work/systems"
run "$work/systems" "$program" --list-systems
check "--list-systems: status 0" test "$status" -eq 0
check "--list-systems: seven systems with their sources" \
  test "$(grep -c '^[a-z-]*: .* and .*, mu ' "$work/systems/out"),$(grep -c '^    source: ' \
    "$work/systems/out")" = "7,7"
check "--list-systems: sun-jupiter" has "$work/systems/out" \
  "sun-jupiter: Sun and Jupiter, mu 0.0009538811519345121, 778,479,000 km apart"
run "$work/systems" "$program" --system sun-jupiter --steps 100 -o jupiter.txt
check "--system sun-jupiter: status 0" test "$status" -eq 0
tr -d '\r' <"$work/systems/jupiter.txt" >"$work/systems/jupiter"
check "--system sun-jupiter: the system line" test "$(sed -n 3p "$work/systems/jupiter")" = \
  "system sun-jupiter: Sun and Jupiter, 1 distance unit = 778479000 km, 1 time unit = 689.5529557355717 days, radii 695700 and 69911 km"
check "--system sun-jupiter: its mass fraction" has "$work/systems/jupiter" \
  "mass fraction mu = 0.0009538811519345121, "
check "--system sun-jupiter: the Sun by name" has "$work/systems/jupiter" \
  "Distance to surface of Sun (R=695700 km) at periapsis:"
check "--system sun-jupiter: no miles" test "$(grep -c 'miles\|Earth\|Moon' "$work/systems/jupiter")" -eq 0
run "$work/systems" "$program" --mu 0.1 --steps 100 -o own.txt
tr -d '\r' <"$work/systems/own.txt" >"$work/systems/own"
check "--mu alone: a pair of its own" test "$(sed -n 3p "$work/systems/own")" = \
  "system: primary and secondary, normalized units, no radii"
check "--mu alone: no line in real units" \
  test "$(grep -c 'real \|days\|miles\|surface' "$work/systems/own")" -eq 0
check "--mu alone: the normalized lines in the built-in columns" test \
  "$(grep '^normalized' "$work/systems/own" | awk '{ print length($0) }' | tr '\n' ' ')" = \
  "59 71 59 71 "
run "$work/systems" "$program" --system earth-moon --mu 0.1 --steps 100 -o em.txt
check "--system earth-moon --mu: no system line, miles" test \
  "$(sed -n 3p "$work/systems/em.txt" | cut -c1-19),$(grep -c ' miles' "$work/systems/em.txt")" = \
  "mass fraction mu = ,6"

# The periodic orbit of Arenstorf (Hairer, Norsett and Wanner), one period T
# at T/100,000 a step: after half the period the closest return is within a
# mile of the start (as the README says), at T x 4.35 days.
period=17.0652165601579625588917206249
mkdir "$work/arenstorf"
run "$work/arenstorf" "$program" --system earth-moon --mu 0.012277471 \
  --start 0.994,0,0,-2.00158510637908252240537862224 \
  --step "$(awk -v t=$period 'BEGIN { printf "%.17g", t / 100000 }')" --steps 100000 --every 100 \
  --return-after 50000 -o arenstorf.txt
check "Arenstorf: status 0" test "$status" -eq 0
returned=$(tr -d '\r' <"$work/arenstorf/arenstorf.txt" | sed -n '/original position:$/,$p')
days=$(sed -n 's/^real time : *\([0-9.]*\) days$/\1/p' <<<"$returned")
miles=$(sed -n 's/^real distance : *\([0-9.]*\) miles$/\1/p' <<<"$returned")
# within: awk's verdict on a condition of numbers.
within() { awk "BEGIN { exit !($1) }"; }
check "Arenstorf: back after $days days, T x 4.35 days" \
  within "$days - $period * 4.35 < 0.001 && $period * 4.35 - $days < 0.001"
check "Arenstorf: $miles miles from the start" within "$miles < 1"

finish
