#!/usr/bin/env bash
# Each program with standard input, output or error closed in turn, in
# scratch directories: no file of the program takes the closed descriptor's
# place, and the program ends as it does when that stream cannot be used (its
# twin: end of input for standard input, a full device for standard output,
# /dev/null for standard error).
#   closed_streams_test.sh SELVORIN SELVORIN-PLOT SELVORIN-ACCURACY TESTDATA
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments selvorin plot accuracy testdata -- "$@"
declare -A path=([selvorin]=$selvorin [selvorin-plot]=$plot [selvorin-accuracy]=$accuracy)
golden=$testdata/reference/selvorin.txt

# start DIR STREAM WAY PROGRAM ARGS...: runs PROGRAM in DIR with STREAM (in,
# out or err) closed (WAY closed) or on its twin (WAY twin); the streams not
# under test are /dev/null for input and DIR.out, DIR.err. Sets status.
start() {
  local dir=$1 stream=$2 way=$3
  shift 3
  case $stream-$way in
    in-closed) (cd "$dir" && "$@" <&- >"$dir.out" 2>"$dir.err") ;;
    in-twin) (cd "$dir" && "$@" </dev/null >"$dir.out" 2>"$dir.err") ;;
    out-closed) (cd "$dir" && "$@" </dev/null >&- 2>"$dir.err") ;;
    out-twin) (cd "$dir" && "$@" </dev/null >/dev/full 2>"$dir.err") ;;
    err-closed) (cd "$dir" && "$@" </dev/null >"$dir.out" 2>&-) ;;
    err-twin) (cd "$dir" && "$@" </dev/null >"$dir.out" 2>/dev/null) ;;
  esac
  status=$?
}

# prepare DIR FIXTURE: an empty scratch directory, with FIXTURE copied in
# unless it is -.
prepare() {
  mkdir "$1"
  if [ "$2" != - ]; then cp "$2" "$1/"; fi
}

declare -A shown=([in]='<&-' [out]='>&-' [err]='2>&-')

# A normal run of each program, for what the closed runs must leave.
# Program, the fixture copied in (- for none), its arguments.
table=(
  "selvorin|-|"
  "selvorin-plot|$testdata/plot/cut_short.txt|cut_short.txt -o picture.svg"
  "selvorin-accuracy|-|"
)
for row in "${table[@]}"; do
  IFS='|' read -r name fixture args <<<"$row"
  read -ra argv <<<"$args"
  prepare "$work/$name-normal" "$fixture"
  (cd "$work/$name-normal" && "${path[$name]}" "${argv[@]}" </dev/null >../"$name-normal.out" \
    2>../"$name-normal.err")
  check "$name: a normal run exits 0" test $? -eq 0

  for stream in in out err; do
    case_name="$name ${shown[$stream]}"
    closed=$work/$name-$stream-closed
    twin=$work/$name-$stream-twin
    prepare "$closed" "$fixture"
    prepare "$twin" "$fixture"
    start "$closed" $stream closed "${path[$name]}" "${argv[@]}"
    closed_status=$status
    start "$twin" $stream twin "${path[$name]}" "${argv[@]}"
    check "$case_name: the status of its twin ($status)" test "$closed_status" -eq "$status"
    # The files the run leaves: those of the twin, and with input or error
    # closed those of a normal run, to the byte.
    check "$case_name: the files of its twin" diff -rq "$closed" "$twin"
    if [ $stream != out ]; then
      check "$case_name: the files of a normal run" diff -rq "$closed" "$work/$name-normal"
      check "$case_name: the console of a normal run" cmp -s "$closed.out" "$work/$name-normal.out"
    fi
    if [ $stream != err ]; then
      # The twin of a closed output fails with another reason.
      check "$case_name: the messages of its twin" \
        cmp -s "$closed.err" <(sed 's/No space left on device/Bad file descriptor/' "$twin.err")
    fi
    # Each program says why its output is lost.
    if [ $stream = out ]; then
      check "$case_name: says why" \
        grep -qxF "$name: cannot write to standard output: Bad file descriptor" "$closed.err"
    fi
    [ $name = selvorin ] || continue

    # What selvorin promises: the report whole, and its status.
    check "$case_name: the report equals the reference" cmp -s "$closed/selvorin.txt" "$golden"
    case $stream in
      in | err) check "$case_name: status 0" test "$closed_status" -eq 0 ;;
      out)
        check "$case_name: status 2" test "$closed_status" -eq 2
        check "$case_name: the message" \
          cmp -s "$closed.err" <(printf 'selvorin: cannot write to standard output: Bad file descriptor\n')
        ;;
    esac
  done
done

check "selvorin-accuracy >&-: a failure" bash -c "'${path[selvorin-accuracy]}' </dev/null >&- 2>/dev/null; test \$? -ne 0"

finish
