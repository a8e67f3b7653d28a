#!/usr/bin/env bash
# selvorin-orbit's report and CSV at the edges of the system, in scratch
# folders: links and files planted by another user (as root, with nobody),
# one file named two ways, both opened before either is emptied, a signal in
# the middle of a long run, both writes failing.
#   orbit_files_test.sh PATH/TO/selvorin-orbit
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program -- "$@"

# names DIR NAME...: DIR holds exactly these names (no temporary file left).
names() {
  local dir=$1
  shift
  local want have
  want=$(printf '%s\n' "$@" | sort)
  have=$(ls -A "$dir" | sort)
  [ "$want" = "$have" ] || { echo "  in $dir: $(echo $have)"; return 1; }
}
# state FILE: its bytes' sum, mode and owner, to see it untouched.
state() { echo "$(md5sum <"$1") $(stat -c '%a %U:%G' "$1")"; }

# Another user's link, file or named pipe in a sticky folder all may write
# (as /tmp): not written through, by root neither (status 2, the path
# named), and the file the link names is left as it was. Needs root and
# setpriv, to plant them as nobody.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  dir=$work/planted
  mkdir -p "$dir/S" "$dir/victim"
  chmod 755 "$work" "$dir"
  chmod 1777 "$dir/S"
  printf 'precious\n' >"$dir/victim/secret.conf"
  as_nobody ln -s "$dir/victim/secret.conf" "$dir/S/link.txt"
  as_nobody ln -s "$dir/victim/made.txt" "$dir/S/dangling.txt"
  as_nobody sh -c 'printf "theirs\n" >"$1"; chmod 666 "$1"; mkfifo -m 666 "$2"' _ \
    "$dir/S/theirs.txt" "$dir/S/pipe.txt"
  before=$(state "$dir/victim/secret.conf")
  theirs=$(state "$dir/S/theirs.txt")
  # option | planted name | the refusal
  while IFS='|' read -r option name refusal; do
    for kind in report CSV; do
      if [ $kind = report ]; then args=(-o "S/$name" --csv new.csv); else args=(-o new.txt --csv "S/$name"); fi
      label="as root, --${option} nobody's $name as the $kind"
      run "$dir" "$program" --steps 100 "${args[@]}"
      check "$label: status 2" test "$status" -eq 2
      check "$label: message" has "$dir/err" \
        "selvorin-orbit: cannot create the $kind S/$name: the $refusal S/$name belongs to another user"
      check "$label: the file the link names as it was" test "$(state "$dir/victim/secret.conf")" = "$before"
      check "$label: nobody's file as it was" test "$(state "$dir/S/theirs.txt")" = "$theirs"
      check "$label: nothing made" names "$dir/victim" secret.conf
      check "$label: nothing made here" names "$dir" S victim out err
      check "$label: nothing made in the shared folder" names "$dir/S" link.txt dangling.txt theirs.txt pipe.txt
    done
  done <<'EOF_TABLE'
link|link.txt|link
dangling|dangling.txt|link
file|theirs.txt|file
pipe|pipe.txt|file
EOF_TABLE
  # Root's own link there is followed.
  ln -s "$dir/victim/mine.txt" "$dir/S/mine.txt"
  run "$dir" "$program" --steps 100 -o S/mine.txt
  check "as root, root's own link: status 0" test "$status" -eq 0
  check "as root, root's own link: followed" test -s "$dir/victim/mine.txt" -a -L "$dir/S/mine.txt"
  # nobody replacing their own file in a folder of theirs keeps it theirs.
  # The program copied where nobody may run it: the build may lie in a
  # folder only root can enter.
  mkdir -m 755 "$dir/bin"
  cp "$program" "$dir/bin/selvorin-orbit"
  chmod 755 "$dir/bin/selvorin-orbit"
  as_nobody sh -c 'cd "$1" && printf "old\n" >own.txt && chmod 640 own.txt &&
    "$2" --steps 100 -o own.txt --csv own.csv' _ "$dir/S" "$dir/bin/selvorin-orbit"
  check "as nobody: status 0" test $? -eq 0
  check "as nobody: the replaced file's mode and owner" \
    test "$(stat -c '%a %U' "$dir/S/own.txt")" = "640 nobody"
fi

# One file named two ways is a command-line error (status 1): nothing is
# made or emptied. Standard output is a file of the shell's (>), or a pipe.
dir=$work/same
mkdir "$dir"
ln -s tgt.txt "$dir/lnk"
ln -s old.txt "$dir/old-link"
# arguments | what standard output is | message
while IFS='|' read -r args out message; do
  printf 'old\n' >"$dir/old.txt"
  rm -f "$dir/out" "$dir/a.txt" "$dir/tgt.txt"
  # shellcheck disable=SC2086
  case $out in
    file) (cd "$dir" && "$program" --steps 20000 --every 1 $args >out 2>err) ;;
    pipe) (cd "$dir" && "$program" --steps 20000 --every 1 $args 2>err | cat >out) ;;
  esac
  status=$(cd "$dir" && if [ "$out" = pipe ]; then "$program" --steps 10 $args 2>/dev/null | true; echo "${PIPESTATUS[0]}"; else "$program" --steps 10 $args >out 2>/dev/null; echo $?; fi)
  check "$args ($out): status 1" test "$status" -eq 1
  check "$args ($out): says '$message'" has "$dir/err" "selvorin-orbit: $message"
  check "$args ($out): nothing written" test ! -s "$dir/out"
  check "$args ($out): the old file as it was" test "$(cat "$dir/old.txt")" = old
  check "$args ($out): nothing made" names "$dir" lnk old-link old.txt out err
done <<'EOF_TABLE'
-o a.txt --csv ./a.txt|file|-o and --csv name the same file a.txt; give two names
-o ./a.txt --csv a.txt|pipe|-o and --csv name the same file ./a.txt; give two names
-o lnk --csv tgt.txt|file|-o and --csv name the same file lnk; give two names
-o old.txt --csv old-link|file|-o and --csv name the same file old.txt; give two names
-o old.txt --csv ../same/old.txt|pipe|-o and --csv name the same file old.txt; give two names
-o /dev//stdout --csv -|pipe|/dev//stdout is standard output too, where the CSV goes
-o /dev/./fd/1 --csv -|pipe|/dev/./fd/1 is standard output too, where the CSV goes
-o - --csv /proc/self/fd/1|pipe|the report and the CSV cannot both go to standard output
-o out --csv -|file|out is standard output too, where the CSV goes; give two files
EOF_TABLE
# A device takes both.
run "$dir" "$program" --steps 100 -o /dev/null --csv /dev/null
check "-o /dev/null --csv /dev/null: status 0" test "$status" -eq 0

# Both files are opened before either is emptied: where the CSV cannot be
# opened (no descriptor left; a named pipe with no reader, stopped by a
# signal) the report is as it was and nothing is left.
dir=$work/both
mkdir "$dir"
printf 'old\n' >"$dir/r.txt"
# Descriptors above 2 that the test was started with are closed first.
(
  cd "$dir" || exit
  for fd in $(ls /proc/$BASHPID/fd); do [ "$fd" -gt 2 ] && eval "exec $fd>&-"; done
  ulimit -n 4 && exec "$program" -o r.txt --csv c.csv
) </dev/null >"$dir/out" 2>"$dir/err"
check "ulimit -n 4: status 2" test $? -eq 2
check "ulimit -n 4: message" has "$dir/err" "selvorin-orbit: cannot create the CSV c.csv: Too many open files"
check "ulimit -n 4: the report as it was" test "$(cat "$dir/r.txt")" = old
check "ulimit -n 4: nothing made" names "$dir" r.txt out err
mkfifo "$dir/c.fifo"
(cd "$dir" && exec "$program" -o r.txt --csv c.fifo </dev/null >out 2>err) &
pid=$!
for _ in $(seq 100); do
  [ "$(ls -A "$dir" | wc -l)" -gt 4 ] && break
  sleep 0.1
done
check "a pipe with no reader: the report as it was while it waits" test "$(cat "$dir/r.txt")" = old
kill -TERM "$pid"
wait "$pid"
check "a pipe with no reader, then SIGTERM: status 143" test $? -eq 143
check "a pipe with no reader, then SIGTERM: the report as it was" test "$(cat "$dir/r.txt")" = old
check "a pipe with no reader, then SIGTERM: nothing left" names "$dir" r.txt c.fifo out err

# A signal in the middle of a long run: the program ends by it, the older
# files are as they were and no temporary file is left. (A shell starts a
# background job with SIGINT and SIGQUIT ignored: env gives them back.)
dir=$work/signal
mkdir "$dir"
for signal in INT TERM HUP QUIT; do
  printf 'old report\n' >"$dir/r.txt"
  printf 'old csv\n' >"$dir/c.csv"
  (cd "$dir" && ulimit -c 0 && exec env --default-signal "$program" --steps 2147483647 --every 1 \
    -o r.txt --csv c.csv </dev/null >out 2>err) &
  pid=$!
  # Until the temporary CSV holds rows.
  for _ in $(seq 200); do
    temporary=$(ls -A "$dir" | grep '^\.c\.csv\.' || true)
    [ -n "$temporary" ] && [ "$(stat -c %s "$dir/$temporary" 2>/dev/null || echo 0)" -gt 100000 ] && break
    sleep 0.05
  done
  kill -"$signal" "$pid"
  wait "$pid" 2>/dev/null
  status=$?
  check "SIG$signal mid-run: ended by it" test "$status" -eq $((128 + $(kill -l "$signal")))
  check "SIG$signal mid-run: the old report" test "$(cat "$dir/r.txt")" = "old report"
  check "SIG$signal mid-run: the old CSV" test "$(cat "$dir/c.csv")" = "old csv"
  check "SIG$signal mid-run: no temporary file" names "$dir" r.txt c.csv out err
done

# An arithmetic fault ends the run as its streams stand: both files are put
# in place holding the whole blocks written so far (of the file's block
# size), the same on every C library, and no temporary file is left.
dir=$work/fault
mkdir "$dir"
printf 'old\n' >"$dir/r.txt"
run "$dir" "$program" --start=2e153,0,0,0 --every 1 -o r.txt --csv c.csv
if [ "$status" -eq 3 ]; then
  for file in r.txt c.csv; do
    block=$(stat -c %o "$dir/$file")
    size=$(stat -c %s "$dir/$file")
    check "a fault: $file holds whole blocks ($size bytes, blocks of $block)" \
      test "$size" -gt 0 -a $((size % block)) -eq 0
  done
  check "a fault: the CSV's header first" test "$(head -1 "$dir/c.csv")" = "step,t,x,y,vx,vy,jacobi"
  check "a fault: no temporary file" names "$dir" r.txt c.csv out err
else
  echo "the arithmetic does not trap here (status $status): the fault's files are not tried"
fi

# Both writes failing stop the run: a run of 2^31 - 1 steps into /dev/full
# ends at once with both failures told (the timeout only catches a run
# that goes on).
dir=$work/full
mkdir "$dir"
(cd "$dir" && timeout 100 "$program" --steps 2147483647 --every 1 -o /dev/full --csv /dev/full \
  </dev/null >out 2>err)
check "both into /dev/full: status 2" test $? -eq 2
check "both into /dev/full: the report's failure" has "$dir/err" \
  "cannot write the report /dev/full: No space left on device"
check "both into /dev/full: the CSV's failure" has "$dir/err" \
  "cannot write the CSV /dev/full: No space left on device"

finish
