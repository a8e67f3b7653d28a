#!/usr/bin/env bash
# selvorin-sweep's CSVs the same bytes as the golden ones of testdata/sweep
# (their commands in its README), on one thread and on three:
#   sweep_golden_test.sh PATH/TO/selvorin-sweep PATH/TO/testdata/sweep
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments sweep golden -- "$@"

while read -r name args; do
  for jobs in 1 3; do
    # shellcheck disable=SC2086
    run "$work" "$sweep" $args --jobs "$jobs" --csv "$name"
    check "$name, $jobs threads: status 0" test "$status" -eq 0
    check "$name, $jobs threads: the golden bytes" cmp "$work/$name" "$golden/$name"
  done
done < <(sed -n 's/^    selvorin-sweep \(.*\) --csv \([a-z-]*\.csv\)$/\2 \1/p' "$golden/README.md")
check "three golden files" test "$passes" -eq 12
finish
