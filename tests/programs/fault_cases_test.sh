#!/usr/bin/env bash
# The death tests of a test program where it cannot fork: each fault they
# expect (EXPECT_FAULT, testing/expect_fault.hpp), run as a program of its
# own, must end it with status 3 and exactly the fault's two lines on
# standard error.
#   fault_cases_test.sh PATH/TO/TEST_PROGRAM
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments program -- "$@"

# The death tests, as Suite.Name, from GoogleTest's listing.
run "$work" "$program" --gtest_list_tests '--gtest_filter=*DeathTest*'
check "the death tests are listed" test "$status" -eq 0
tests=$(awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }' "$work/out")
check "there are death tests" test -n "$tests"

for test in $tests; do
  for ((k = 0; k < 100; k++)); do
    SELVORIN_FAULT_CASE=$k run "$work" "$program" "--gtest_filter=$test"
    announced=$(sed -n "s/^fault case $k: //p" "$work/out")
    if [ -z "$announced" ]; then
      # Past the last fault the test runs through and passes.
      check "$test: $k faults, then it passes" test "$status" -eq 0 -a "$k" -gt 0
      break
    fi
    printf 'Floating point error: %s.\nAbnormal program termination\r\n' "$announced" >"$work/want"
    check "$test, fault $k ($announced): status 3" test "$status" -eq 3
    check "$test, fault $k ($announced): the bytes on standard error" cmp -s "$work/err" "$work/want"
  done
done

finish
