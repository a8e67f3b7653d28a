#!/usr/bin/env bash
# The pictures of docs/ are what the programs draw now, by the commands the
# README gives for them: the orbit from the run's report in both frames,
# Arenstorf's orbit from the report of the README's selvorin-orbit command
# (which is also the fixture testdata/plot/arenstorf.txt), and the accuracy
# picture where the build has the converged run that the picture shows.
#
# The equilibrium points' table and picture, by the README's commands.
#
#   docs_pictures_test.sh PLOT ORBIT ACCURACY SOURCE_DIR POINTS
. "$(dirname "$0")/testlib.sh"
arguments plot orbit accuracy source points -- "$@"

run "$work" "$plot" "$source/testdata/reference/selvorin.txt" -o orbit.svg
check "docs/orbit.svg is the picture of the run's report" \
  cmp "$work/orbit.svg" "$source/docs/orbit.svg"
run "$work" "$plot" "$source/testdata/reference/selvorin.txt" --frame inertial -o inertial.svg
check "docs/orbit-inertial.svg is its picture in the inertial frame" \
  cmp "$work/inertial.svg" "$source/docs/orbit-inertial.svg"

# readme_command PATTERN: the README's command line that starts with
# PATTERN, its continued lines joined, as words.
readme_command() {
  awk -v start="$1" 'index($0, start) == 1 { going = 1 }
    going { line = $0; more = sub(/\\$/, "", line); printf "%s ", line; if (!more) exit }' \
    <(sed 's/^ *//' "$source/README.md")
}
read -r -a orbit_line <<<"$(readme_command './build/src/orbit/selvorin-orbit --system')"
read -r -a plot_line <<<"$(readme_command './build/src/plot/selvorin-plot arenstorf.txt')"
check "the README gives Arenstorf's commands" test ${#orbit_line[@]} -gt 1 -a ${#plot_line[@]} -gt 1
mkdir "$work/arenstorf"
run "$work/arenstorf" "$orbit" "${orbit_line[@]:1}"
check "the README's selvorin-orbit command: status 0" test "$status" -eq 0
check "the README's selvorin-orbit command writes testdata/plot/arenstorf.txt" \
  cmp "$work/arenstorf/arenstorf.txt" "$source/testdata/plot/arenstorf.txt"
run "$work/arenstorf" "$plot" "${plot_line[@]:1}"
check "the README's selvorin-plot command: status 0" test "$status" -eq 0
check "docs/arenstorf.svg is the picture of the README's command" \
  cmp "$work/arenstorf/arenstorf.svg" "$source/docs/arenstorf.svg"

run "$work" "$accuracy" --picture accuracy.svg
check "selvorin-accuracy --picture: status 0" test "$status" -eq 0
if grep -q '^| converged |' "$work/out"; then
  check "docs/accuracy.svg is selvorin-accuracy's picture" \
    cmp "$work/accuracy.svg" "$source/docs/accuracy.svg"
else
  echo "docs/accuracy.svg not compared: this selvorin-accuracy has no converged run (no Boost)"
fi

run "$work" "$points" --picture points.svg
check "selvorin-points --picture: status 0" test "$status" -eq 0
check "docs/points.svg is selvorin-points' picture" cmp "$work/points.svg" "$source/docs/points.svg"
# The README's table is the program's: each line of it, indented as code.
while IFS= read -r line; do
  [ -z "$line" ] && continue
  check "the README has the table's line '$line'" grep -qxF -- "    $line" "$source/README.md"
done <"$work/out"

finish
