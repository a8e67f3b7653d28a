#!/usr/bin/env bash
# The project on another architecture: cross-builds it for aarch64 (static,
# with Debian's g++-aarch64-linux-gnu), where long double is IEEE quad and the
# run computes in soft_ext; runs its tests under qemu-aarch64, then the
# program, and compares its report and console output byte for byte with the
# reference made on x86-64.
#
#   tools/cross-aarch64.sh [BUILD_DIR]     (default: build-aarch64)
#
# Needs g++-aarch64-linux-gnu, qemu-user (qemu-aarch64), cmake and
# libgtest-dev (GoogleTest is built from /usr/src/googletest for aarch64).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-aarch64}
mkdir -p "$build"
build=$(cd "$build" && pwd)

cxx=aarch64-linux-gnu-g++
qemu=$(command -v qemu-aarch64 || command -v qemu-aarch64-static || true)
for tool in "$cxx" cmake; do
  command -v "$tool" >/dev/null || { echo "cross-aarch64: $tool is missing" >&2; exit 1; }
done
[ -n "$qemu" ] || { echo "cross-aarch64: qemu-aarch64 is missing" >&2; exit 1; }
[ -f /usr/src/googletest/CMakeLists.txt ] || { echo "cross-aarch64: /usr/src/googletest is missing" >&2; exit 1; }

cross=(-DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64
       -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER=aarch64-linux-gnu-gcc
       -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_CROSSCOMPILING_EMULATOR="$qemu")

# GoogleTest for aarch64, into the build directory.
if [ ! -f "$build/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/gtest-build" "${cross[@]}" \
    -DCMAKE_INSTALL_PREFIX="$build/gtest" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
  cmake --build "$build/gtest-build" -j
  cmake --install "$build/gtest-build" >/dev/null
fi

# Boost's headers live with the host's own; the Odeint parts stay out here.
cmake -S . -B "$build/project" "${cross[@]}" -DSELVORIN_WERROR=ON -DSELVORIN_TESTS=ON -DSELVORIN_BENCHMARKS=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON -DGTest_DIR="$build/gtest/lib/cmake/GTest"
cmake --build "$build/project" -j

program=$build/project/src/selvorin/selvorin
# Tests that start a built program from a script need the kernel to hand
# aarch64 binaries to qemu (binfmt_misc); without it they are left out here,
# and the program is run under qemu below instead.
exclude=()
if ! "$build/project/src/numeric/soft_ext_test" --gtest_list_tests >/dev/null 2>&1; then
  echo "cross-aarch64: aarch64 binaries do not run directly here; script-driven tests left out"
  exclude=(-E 'program_end_to_end|program_options|program_faults|plot_picture|closed_standard_streams')
fi
ctest --test-dir "$build/project" --output-on-failure -j "$(nproc)" -LE slow "${exclude[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch
status=0

# The end-to-end tests of the programs, through wrappers that start them under
# qemu, where that test was left out above.
if [ ${#exclude[@]} -gt 0 ]; then
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$qemu" "$program" >"$work/selvorin"
  chmod +x "$work/selvorin"
  bash src/selvorin/program_test.sh "$work/selvorin" "$root/testdata/reference" || status=1
  for tool in plot accuracy; do
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$qemu" "$build/project/src/$tool/selvorin-$tool" \
      >"$work/selvorin-$tool"
    chmod +x "$work/selvorin-$tool"
  done
  version=$(sed -n 's/^project(selvorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  bash tests/options_test.sh "$work/selvorin-plot" "$work/selvorin-accuracy" "$version" \
    "$root/man" || status=1
fi

# The program as a user runs it, in a scratch directory.
work=$scratch/run
mkdir "$work"
(cd "$work" && "$qemu" "$program" </dev/null >console.txt 2>errors.txt)
for ((i = 10; i <= 10000; i += 10)); do printf 'at i = %d\n' "$i"; done >"$work/console.want"
printf 'Program done.\n' >>"$work/console.want"
if cmp -s "$work/selvorin.txt" "$root/testdata/reference/selvorin.txt"; then
  echo "cross-aarch64: the report is byte-identical to testdata/reference/selvorin.txt"
else
  echo "cross-aarch64: FAIL: the report differs from testdata/reference/selvorin.txt"
  cmp "$work/selvorin.txt" "$root/testdata/reference/selvorin.txt" || true
  status=1
fi
if cmp -s "$work/console.txt" "$work/console.want" && [ ! -s "$work/errors.txt" ]; then
  echo "cross-aarch64: the console output is as on x86-64"
else
  echo "cross-aarch64: FAIL: console output or standard error differ"
  status=1
fi
exit "$status"
