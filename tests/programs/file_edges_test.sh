#!/usr/bin/env bash
# Where the programs' files meet the edges of the system, in scratch folders:
# a file-size limit, a link planted in a shared folder, names of standard
# output, a reader that has gone.
#   file_edges_test.sh SELVORIN SELVORIN-PLOT SELVORIN-ACCURACY TESTDATA
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments selvorin plot accuracy testdata -- "$@"
report=$testdata/reference/selvorin.txt

# names DIR NAME...: DIR holds exactly these names (no temporary file left).
names() {
  local dir=$1
  shift
  local want have
  want=$(printf '%s\n' "$@" | sort)
  have=$(ls -A "$dir" | sort)
  [ "$want" = "$have" ] || { echo "  in $dir: $(echo $have)"; return 1; }
}

# The pictures as a plain run draws them, to compare with.
mkdir "$work/plain"
cp "$report" "$work/plain/selvorin.txt"
(cd "$work/plain" && "$plot" -o orbit.svg >/dev/null && "$accuracy" --svg accuracy.svg >tables.md)
check "plain runs: both pictures" test -s "$work/plain/orbit.svg" -a -s "$work/plain/accuracy.svg"

# A file-size limit of 8 KiB (the signal left as the shell has it): an
# ordinary write error with the programs' statuses, an older file as it was
# and no temporary file. The report is larger than the limit; the run's
# console goes to /dev/null.
# program | arguments | status | message
while IFS='|' read -r name args want_status message; do
  dir=$work/limit-$name
  mkdir "$dir"
  cp "$report" "$dir/selvorin.txt"
  printf 'old picture\n' >"$dir/old.svg"
  case $name in
    selvorin) program=$selvorin ;;
    plot) program=$plot ;;
    accuracy) program=$accuracy ;;
  esac
  # shellcheck disable=SC2086
  (cd "$dir" && ulimit -f 8 && "$program" $args </dev/null >/dev/null 2>err)
  status=$?
  check "$name under ulimit -f: status $want_status" test "$status" -eq "$want_status"
  check "$name under ulimit -f: message" has "$dir/err" "$message"
  check "$name under ulimit -f: the old picture" has "$dir/old.svg" "old picture"
  check "$name under ulimit -f: no temporary file" names "$dir" selvorin.txt old.svg err
done <<'EOF'
selvorin||1|selvorin: cannot write the report selvorin.txt: File too large
plot|-o old.svg|4|selvorin-plot: cannot write the picture old.svg: File too large
accuracy|--svg old.svg|2|selvorin-accuracy: cannot write the picture old.svg: File too large
EOF

# Another user's link in a sticky folder that all may write (as /tmp): root
# does not follow it, as the kernel would not; the file it names is left as
# it was, or not made. Needs root and setpriv, to plant the links as nobody.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  dir=$work/planted
  mkdir -p "$dir/sticky" "$dir/victim"
  chmod 755 "$work" "$dir"
  chmod 1777 "$dir/sticky"
  cp "$report" "$dir/selvorin.txt"
  printf 'conf\n' >"$dir/victim/secret.conf"
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
  as_nobody ln -s "$dir/victim/secret.conf" "$dir/sticky/orbit.svg"
  as_nobody ln -s "$dir/victim/made.conf" "$dir/sticky/dangling.svg"
  # program | link | status
  while IFS='|' read -r name link want_status; do
    case $name in
      plot) (cd "$dir" && "$plot" -o "sticky/$link" >out 2>err) ;;
      accuracy) (cd "$dir" && "$accuracy" --svg "sticky/$link" >out 2>err) ;;
    esac
    status=$?
    label="$name, nobody's link $link"
    check "$label: status $want_status" test "$status" -eq "$want_status"
    check "$label: message" has "$dir/err" \
      "cannot write the picture sticky/$link: the link sticky/$link belongs to another user"
    check "$label: the file it names as it was" has "$dir/victim/secret.conf" conf
    check "$label: no file made" names "$dir/victim" secret.conf
    check "$label: the links stay" names "$dir/sticky" orbit.svg dangling.svg
  done <<'EOF'
plot|orbit.svg|4
plot|dangling.svg|4
accuracy|orbit.svg|2
accuracy|dangling.svg|2
EOF
  # nobody's own file there, that all may write, is not replaced, by root
  # neither: nobody would own the picture.
  as_nobody sh -c 'printf "theirs\n" >"$1"; chmod 666 "$1"' _ "$dir/sticky/theirs.svg"
  # program | status
  while IFS='|' read -r name want_status; do
    case $name in
      plot) (cd "$dir" && "$plot" -o sticky/theirs.svg >out 2>err) ;;
      accuracy) (cd "$dir" && "$accuracy" --picture sticky/theirs.svg >out 2>err) ;;
    esac
    status=$?
    label="$name, nobody's file in the shared folder"
    check "$label: status $want_status" test "$status" -eq "$want_status"
    check "$label: message" has "$dir/err" "cannot write the picture sticky/theirs.svg: the file \
sticky/theirs.svg belongs to another user in the shared folder sticky: not written"
    check "$label: as it was" has "$dir/sticky/theirs.svg" theirs
  done <<'EOF'
plot|4
accuracy|2
EOF
  rm "$dir/sticky/theirs.svg"
  # Root's own link there is followed.
  ln -s "$dir/victim/mine.svg" "$dir/sticky/mine.svg"
  (cd "$dir" && "$plot" -o sticky/mine.svg >out 2>err)
  check "plot, root's own link: status 0" test $? -eq 0
  check "plot, root's own link: followed" cmp -s "$dir/victim/mine.svg" "$work/plain/orbit.svg"
fi

# Names of standard output are standard output itself: a file the shell
# opened for appending keeps what it held.
dir=$work/stdout
mkdir "$dir"
cp "$report" "$dir/selvorin.txt"
for name in /dev/stdout /dev/fd/1; do
  printf 'precious\n' >"$dir/log.txt"
  (cd "$dir" && "$plot" -o $name >>log.txt 2>err)
  check "plot -o $name >>log: status 0" test $? -eq 0
  check "plot -o $name >>log: the old lines, then the picture" \
    cmp -s "$dir/log.txt" <(printf 'precious\n'; cat "$work/plain/orbit.svg")
done

# The accuracy picture never replaces the tables: a name of standard output
# (through a link too, or appended to) is refused, and the tables stay.
dir=$work/same
mkdir "$dir"
ln -s tables.md "$dir/link.md"
for name in /dev/stdout tables.md link.md /dev/fd/1; do
  rm -f "$dir/tables.md"
  (cd "$dir" && "$accuracy" --svg $name >>tables.md 2>err)
  check "accuracy --svg $name >>tables.md: status 2" test $? -eq 2
  check "accuracy --svg $name >>tables.md: message" has "$dir/err" \
    "selvorin-accuracy: cannot write the picture $name: it is standard output, which carries"
  check "accuracy --svg $name >>tables.md: the tables stay" \
    cmp -s "$dir/tables.md" "$work/plain/tables.md"
done
check "accuracy to its own output: nothing else made" names "$dir" tables.md link.md err

# A reader that has gone before the tables are written (true ends at once)
# is no failure of the tables; the picture is still written and the status
# says what became of it.
dir=$work/gone
mkdir "$dir"
# arguments | status | picture written
while IFS='|' read -r args want_status picture; do
  # shellcheck disable=SC2086
  (sleep 0.5; cd "$dir" && "$accuracy" $args 2>err; echo $? >status) | true
  label="accuracy $args | true"
  check "$label: status $want_status" test "$(cat "$dir/status")" = "$want_status"
  if [ "$want_status" = 0 ]; then
    check "$label: no complaint" test ! -s "$dir/err"
  else
    check "$label: the reason" has "$dir/err" "selvorin-accuracy: cannot write the picture"
  fi
  if [ -n "$picture" ]; then
    check "$label: the picture" cmp -s "$dir/$picture" "$work/plain/accuracy.svg"
  fi
done <<'EOF'
|0|
--svg b.svg|0|b.svg
--svg no-folder/b.svg|2|
EOF

# A reader that closed its pipe early is no failure, whatever the picture's
# size: a pipe whose reader is gone before the picture is written (its read
# end closed before the program starts), and, where PNG can be rendered, a
# PNG larger than a pipe holds (600 KB) into `head -c1`.
dir=$work/closed-pipe
mkdir "$dir"
cp "$report" "$dir/selvorin.txt"
closed_pipe() {  # closed_pipe COMMAND...: COMMAND with a pipe no one reads as its output
  python3 -c 'import os, sys
r, w = os.pipe()
os.close(r)
os.dup2(w, 1)
os.execv(sys.argv[1], sys.argv[1:])' "$@"
}
formats=svg
(cd "$dir" && "$plot" --format png -o probe.png >/dev/null 2>&1) && formats="svg png"
for format in $formats; do
  (cd "$dir" && closed_pipe "$plot" --format "$format" -o - 2>err)
  check "plot --format $format -o - into a closed pipe: status 0" test $? -eq 0
  check "plot --format $format -o - into a closed pipe: no complaint" \
    test "$(grep -c cannot "$dir/err")" = 0
  (cd "$dir" && "$plot" --format "$format" -o - 2>err | head -c1 >/dev/null; exit "${PIPESTATUS[0]}")
  check "plot --format $format -o - | head -c1: status 0" test $? -eq 0
done

# Names in /proc: what the message says is what is true of them (a user
# other than root may not write the file of /proc it names).
dir=$work/proc
mkdir "$dir"
cp "$report" "$dir/selvorin.txt"
# name | reason given to root | to another user
while IFS='|' read -r name root_reason user_reason; do
  (cd "$dir" && "$plot" -o "$name" >out 2>err)
  check "plot -o $name: status 4" test $? -eq 4
  reason=$user_reason
  [ "$(id -u)" = 0 ] && reason=$root_reason
  check "plot -o $name: message" has "$dir/err" \
    "selvorin-plot: cannot write the picture $name: $reason"
done <<'EOF'
/proc/self/status|no new file can be made in /proc/self, so it cannot be replaced|Permission denied
/proc/new.svg|no new file can be made in /proc|no new file can be made in /proc
/dev/fd/9|descriptor 9 is not open|descriptor 9 is not open
EOF

finish
