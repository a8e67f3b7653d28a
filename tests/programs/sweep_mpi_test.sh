#!/usr/bin/env bash
# selvorin-sweep under MPI: a map and a section from 2 and 3 ranks of
# mpirun on this machine, the same bytes as from one process on one thread,
# written by rank 0 alone:
#   sweep_mpi_test.sh PATH/TO/selvorin-sweep PATH/TO/mpirun
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments sweep mpirun -- "$@"

# More ranks than cores are fine here; Open MPI refuses root without its flag.
flags=(--oversubscribe)
if [ "$(id -u)" = 0 ]; then flags+=(--allow-run-as-root); fi
export OMPI_MCA_rmaps_base_oversubscribe=1

map=(map --x0 0.7:1.3:7 --vy0 -1:1:6 --until 4)
section=(section --jacobi 3.1 --x0 0.3:0.7:5 --until 20)
for kind in map section; do
  declare -n args=$kind
  run "$work" "$sweep" "${args[@]}" --jobs 1 --csv "$kind-1.csv"
  check "$kind: one process" test "$status" -eq 0
  for ranks in 2 3; do
    run "$work" "$mpirun" "${flags[@]}" -np "$ranks" "$sweep" "${args[@]}" --jobs 2 \
      --csv "$kind-mpi$ranks.csv"
    check "$kind: $ranks ranks run" test "$status" -eq 0
    check "$kind: $ranks ranks, the same bytes" cmp "$work/$kind-1.csv" "$work/$kind-mpi$ranks.csv"
  done
  # Rank 0 alone writes: standard output holds the CSV once, not once a rank.
  run "$work" "$mpirun" "${flags[@]}" -np 3 "$sweep" "${args[@]}" --jobs 1 --csv -
  check "$kind: 3 ranks, standard output once" cmp "$work/$kind-1.csv" "$work/out"
done
check "the map has its rows" test "$(wc -l <"$work/map-1.csv")" -eq 43
# A CSV that cannot be made: rank 0 ends them all, none waits on it.
run "$work" "$mpirun" "${flags[@]}" -np 3 "$sweep" "${map[@]}" --jobs 1 --csv no/such/folder.csv
check "a CSV that cannot be made: the ranks end, not zero" test "$status" -ne 0 -a "$status" -ne 124
check "a CSV that cannot be made: named" has "$work/err" "cannot create the CSV no/such/folder.csv"
finish
