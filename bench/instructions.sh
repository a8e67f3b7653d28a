#!/bin/bash
# Instructions of the run under callgrind, for two builds side by side:
# the whole program (./selvorin </dev/null, as a user runs it) and the
# step alone (everything executed inside rk, fvect included), per step.
# Callgrind counts instructions, not time, so the figures do not move with
# the load of the machine.
#
#   bench/instructions.sh BUILD_X87 BUILD_SOFT
#
# BUILD_X87 is a default build on x86, BUILD_SOFT one configured with
# -DSELVORIN_SOFT_EXT=ON (any two builds will do: each is named by its
# folder). Needs valgrind.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 BUILD_X87 BUILD_SOFT" >&2
  exit 1
fi
command -v valgrind >/dev/null || { echo "$0: valgrind not found (apt install valgrind)" >&2; exit 1; }

steps=10000  # the run's step count
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# count PROGRAM [OPTION]: the instructions callgrind collected.
count() {
  local program=$1
  shift
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" "$program" </dev/null \
    2>&1 >/dev/null) | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

printf '%-28s %16s %16s %20s\n' build "whole program" "inside rk" "per step inside rk"
for build in "$@"; do
  program=$(realpath "$build")/src/selvorin/selvorin
  [[ -x $program ]] || { echo "$0: $program not found: build it first" >&2; exit 1; }
  whole=$(count "$program")
  # Collection on only while rk<T> runs.
  step=$(count "$program" '--collect-atstart=no' '--toggle-collect=void rk<*')
  printf '%-28s %16s %16s %20s\n' "$build" "$whole" "$step" "$((step / steps))"
done
