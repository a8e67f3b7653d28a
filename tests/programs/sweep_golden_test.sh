#!/usr/bin/env bash
# selvorin-sweep's CSVs the same bytes as the golden ones of testdata/sweep
# (their commands in its README), on one thread and on three:
# and the README's pictures of docs/ what its commands draw now (not with a
# SOURCE_DIR of -, as under an emulator, where they take minutes):
#   sweep_golden_test.sh PATH/TO/selvorin-sweep PATH/TO/testdata/sweep SOURCE_DIR
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments sweep golden source -- "$@"

while read -r name args; do
  for jobs in 1 3; do
    # shellcheck disable=SC2086
    run "$work" "$sweep" $args --jobs "$jobs" --csv "$name"
    check "$name, $jobs threads: status 0" test "$status" -eq 0
    check "$name, $jobs threads: the golden bytes" cmp "$work/$name" "$golden/$name"
  done
done < <(sed -n 's/^    selvorin-sweep \(.*\) --csv \([a-z-]*\.csv\)$/\2 \1/p' "$golden/README.md")
check "four golden files" test "$passes" -eq 16
if [ "$source" = - ]; then finish; exit; fi

# The README's two commands, their continued lines joined; the pictures
# into the scratch folder.
while read -r picture args; do
  mkdir -p "$work/docs"
  # shellcheck disable=SC2086
  run "$work" "$sweep" $args --no-progress
  check "the README's $picture: status 0" test "$status" -eq 0
  check "docs/$picture is what the README's command draws" \
    cmp "$work/docs/$picture" "$source/docs/$picture"
done < <(awk '/^    \.\/build\/src\/sweep\/selvorin-sweep (section|map)/ { going = 1; line = "" }
    going { l = $0; more = sub(/\\$/, "", l); line = line " " l; if (!more) { print line; going = 0 } }' \
  "$source/README.md" | sed -n 's|^ *\./build/src/sweep/selvorin-sweep \(.*\) --picture docs/\([a-z-]*\.svg\) *$|\2 \1 --picture docs/\2|p')
check "the README gives both pictures' commands" test -n "$(ls "$work/docs" 2>/dev/null)"
finish
