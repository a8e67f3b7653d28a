#!/usr/bin/env bash
# Fuzzes the report reader and the picture with libFuzzer for a bounded time
# (a report and, after a NUL byte, its name):
#
#   tools/fuzz.sh [SECONDS]        (default 60)
#
# Builds fuzz/report_fuzz with clang++ (-fsanitize=fuzzer,address,undefined)
# in build-fuzz/, seeds it with the reports in testdata/, those selvorin-orbit
# writes for the runs of testdata/orbit, and the dictionary
# fuzz/report.dict, and fails on a crash, an input that takes longer than
# the timeout, or a sanitizer report; the input that did it is left in
# build-fuzz/fuzz/ (crash-*, timeout-*, oom-*). Where clang++ or libFuzzer is
# missing it says so and ends with status 0, skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
per_input=20  # [s]: a report is drawn in well under a second, sanitizers and all
# [bytes]: past the largest seed (44 KB), to reports of 1000 rows far out
# (some 640 KB) and beyond, which the reader must refuse.
longest_input=$((1 << 20))

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found (Debian: clang): skipped"
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz: clang++ has no libFuzzer here (Debian: libclang-rt-14-dev): skipped"
  exit 0
fi

CXX=clang++ cmake -S . -B "$build" -DSELVORIN_FUZZ=ON -DSELVORIN_TESTS=OFF \
  -DSELVORIN_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j6 --target report_fuzz selvorin-orbit

# The seeds: every report of testdata/, whole, cut short and far out.
seeds=$build/fuzz/seeds
corpus=$build/fuzz/corpus  # what the fuzzer finds, kept for the next run
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
cp testdata/reference/selvorin.txt testdata/plot/*.txt "$seeds"
# And the reports selvorin-orbit writes for the runs of testdata/orbit
# (backwards ones among them).
for args in testdata/orbit/*/args; do
  name=$(basename "$(dirname "$args")")
  # shellcheck disable=SC2046
  "$build/src/orbit/selvorin-orbit" $(cat "$args") -o "$seeds/orbit-$name.txt" 2>/dev/null || true
done

echo "fuzz: report_fuzz for $seconds s"
if ! "$build/fuzz/report_fuzz" -dict=fuzz/report.dict -max_total_time="$seconds" \
    -timeout="$per_input" -max_len="$longest_input" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/" "$corpus" "$seeds"; then
  echo "fuzz: FAILED: the input is in $build/fuzz/ (crash-*, timeout-*, oom-*)"
  exit 1
fi
echo "fuzz: no crash, hang or sanitizer report in $seconds s"
