#!/usr/bin/env bash
# The project on another machine: a cross-build for one target, its tests
# (every one but the slow sweep, as CMake registers them) run under the
# target's emulator (qemu-user for Linux, Wine for Windows, Node.js for
# WebAssembly), then the program, its report compared byte for byte with
# testdata/reference/selvorin.txt and its console with the golden one (CR LF
# on Windows), selvorin-points's tables with testdata/points, runs of
# selvorin-orbit in other systems (report and CSV) with testdata/orbit_systems,
# and a selvorin-orbit --method dop853 run's report and CSV with testdata/dop853.
#
#   tools/cross.sh TARGET [BUILD_DIR]     (default: build-TARGET)
#   tools/cross.sh web [BUILD_DIR]        the web page, BUILD_DIR/site/
#                                         (default: build-web; tests/web)
#
# TARGET          compiler                 long double      the run computes in
# i686            g++-i686-linux-gnu       x87              the x87
# i686-soft       g++-i686-linux-gnu       x87              soft_ext (forced)
# armhf           g++-arm-linux-gnueabihf  double           soft_ext
# aarch64         g++-aarch64-linux-gnu    IEEE quad        soft_ext
# s390x           g++-s390x-linux-gnu      IEEE quad        soft_ext
# ppc64el         g++-powerpc64le-linux-gnu IBM double-double soft_ext
# riscv64         g++-riscv64-linux-gnu    IEEE quad        soft_ext
# windows         g++-mingw-w64-x86-64     x87              the x87
# windows-soft    g++-mingw-w64-x86-64     x87              soft_ext (forced)
# wasm            emscripten (em++)        IEEE quad        soft_ext
#
# Needs the compiler, qemu-user, wine64 or nodejs, cmake and libgtest-dev
# (GoogleTest is built from /usr/src/googletest for the target). The Linux
# and Windows targets are linked statically. Extra arguments for ctest (a
# selection such as -E or -L) come from SELVORIN_CROSS_CTEST.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() { sed -n '/^#   tools/,/^# wasm/p' "$0" | sed 's/^# \{0,1\}//' >&2; }

target=${1:-}
if [ "$target" = web ]; then
  # The web page: selvorin-orbit and selvorin-plot built with Emscripten
  # as the page's modules, and index.html made from them (src/web). Its
  # tests run in a browser (tests/web/run.sh).
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  for tool in emcmake em++ node cmake; do
    command -v "$tool" >/dev/null || { echo "cross web: $tool is missing (Debian: emscripten, nodejs)" >&2; exit 1; }
  done
  build=${2:-build-web}
  mkdir -p "$build"
  build=$(cd "$build" && pwd)
  jobs=$(nproc)
  [ "$jobs" -le 6 ] || jobs=6
  emcmake cmake -S . -B "$build/project" --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
    -DSELVORIN_WEB=ON -DSELVORIN_WERROR=ON -DSELVORIN_TESTS=OFF -DSELVORIN_BENCHMARKS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
    -DSELVORIN_SITE_DIR="$build/site" >/dev/null
  cmake --build "$build/project" -j "$jobs" --target site
  echo "cross web: the page is $build/site/index.html"
  exit 0
fi
soft=OFF
windows=0
wasm=0
native=0
case $target in
  i686 | i686-soft) triplet=i686-linux-gnu processor=i686 emulator=qemu-i386 ;;
  armhf) triplet=arm-linux-gnueabihf processor=arm emulator=qemu-arm ;;
  aarch64) triplet=aarch64-linux-gnu processor=aarch64 emulator=qemu-aarch64 ;;
  s390x) triplet=s390x-linux-gnu processor=s390x emulator=qemu-s390x ;;
  ppc64el) triplet=powerpc64le-linux-gnu processor=ppc64le emulator=qemu-ppc64le ;;
  riscv64) triplet=riscv64-linux-gnu processor=riscv64 emulator=qemu-riscv64 ;;
  windows | windows-soft) triplet=x86_64-w64-mingw32 processor=AMD64 emulator=wine64 windows=1 ;;
  wasm) emulator=node wasm=1 ;;
  *)
    usage
    exit 1
    ;;
esac
[[ $target == *-soft ]] && soft=ON
say() { echo "cross $target: $*"; }

build=${2:-build-$target}
mkdir -p "$build"
build=$(cd "$build" && pwd)

[ -f /usr/src/googletest/CMakeLists.txt ] || { say "/usr/src/googletest is missing" >&2; exit 1; }
# The fault path is tested wherever the arithmetic can be made to fault.
fault_tests=ON
configure=(cmake)
gtest_flags=()
if [ "$wasm" = 1 ]; then
  # Emscripten's tools run on Node.js and look for Debian's own modules
  # (acorn) there, which a Node.js of another origin does not search.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  for tool in emcmake em++ node cmake; do
    command -v "$tool" >/dev/null || { say "$tool is missing (Debian: emscripten, nodejs)" >&2; exit 1; }
  done
  # Plain node: emcmake's own choice adds an option that Node.js 20 refuses.
  run_with=$(command -v node)
  configure=(emcmake cmake)
  cross=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR="$run_with")
  # GoogleTest catches what a test throws, as the project's code does.
  gtest_flags=(-DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_EXE_LINKER_FLAGS=-fexceptions)
  exe=.js
else
  cxx=$triplet-g++ cc=$triplet-gcc
  # GoogleTest needs std::mutex: MinGW's POSIX thread model.
  [ "$windows" = 1 ] && cxx=$cxx-posix cc=$cc-posix
  for tool in "$cxx" cmake; do
    command -v "$tool" >/dev/null || { say "$tool is missing" >&2; exit 1; }
  done
  if [ "$windows" = 1 ]; then
    # Debian keeps wine64 out of PATH unless the wine package is installed too.
    run_with=$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine || true)
    [ -n "$run_with" ] || { say "wine64 is missing" >&2; exit 1; }
    export WINEDEBUG=-all WINEPREFIX=$build/wine
    system=(-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_FIND_ROOT_PATH=/usr/$triplet
            -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
            -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY)
    exe=.exe
  else
    run_with=$(command -v "$emulator" || command -v "$emulator-static" || true)
    system=(-DCMAKE_SYSTEM_NAME=Linux)
    exe=
    # qemu-user raises no x87 exception, so the fault path cannot be tried
    # under it: where the host runs 32-bit x86 programs itself (x86-64
    # Linux), i686 runs natively.
    if [ "$processor" = i686 ]; then
      printf 'int main() { return 0; }\n' >"$build/native.cpp"
      if "$cxx" -static "$build/native.cpp" -o "$build/native" 2>/dev/null && "$build/native"; then
        run_with=$(command -v env)
        native=1
        say "i686 programs run natively here"
      elif [ "$soft" = OFF ]; then
        say "the x87 under qemu raises no exception: the fault path is not tested"
        fault_tests=OFF
      fi
    fi
    [ -n "$run_with" ] || { say "$emulator is missing (qemu-user)" >&2; exit 1; }
  fi
  # The emulator for CMake's tests; none where the programs run natively.
  emulate=(-DCMAKE_CROSSCOMPILING_EMULATOR="$run_with")
  [ "$native" = 1 ] && emulate=(-UCMAKE_CROSSCOMPILING_EMULATOR)
  cross=("${system[@]}" -DCMAKE_SYSTEM_PROCESSOR="$processor"
         -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc"
         -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_BUILD_TYPE=Release "${emulate[@]}")
fi
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

if [ "$windows" = 1 ] && [ ! -d "$WINEPREFIX" ]; then
  # A prefix of our own, made before the tests so that its first-run
  # messages stay out of what they read.
  "$run_with" wineboot --init >/dev/null 2>&1 || true
fi

# GoogleTest for the target, into the build directory.
if [ ! -f "$build/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  "${configure[@]}" -S /usr/src/googletest -B "$build/gtest-build" "${cross[@]}" "${gtest_flags[@]}" \
    -DCMAKE_INSTALL_PREFIX="$build/gtest" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
  cmake --build "$build/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$build/gtest-build" >/dev/null
fi

# Boost's headers live with the host's own; the Odeint parts stay out here.
# (The C compiler is GoogleTest's: the project is C++ only.)
"${configure[@]}" -S . -B "$build/project" --no-warn-unused-cli "${cross[@]}" \
  -DSELVORIN_WERROR=ON -DSELVORIN_TESTS=ON \
  -DSELVORIN_BENCHMARKS=OFF -DSELVORIN_SOFT_EXT="$soft" -DSELVORIN_FAULT_TESTS="$fault_tests" \
  -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON -DGTest_DIR="$build/gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build/project" -j "$jobs"

program=$build/project/src/selvorin/selvorin$exe

# Every test but the slow ones, each under the emulator as it is registered.
read -r -a selection <<<"${SELVORIN_CROSS_CTEST:-}"
repeat=()
if [ "$windows" = 1 ]; then
  # Under Wine on a busy machine a test whose Wine did not start fails with
  # no output; it runs once more. A test that fails twice still fails.
  repeat=(--repeat until-pass:2)
fi
status=0
ctest --test-dir "$build/project" --output-on-failure -j "$jobs" -LE slow \
  "${repeat[@]}" "${selection[@]}" || status=1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The program as a user runs it, in a scratch directory.
work=$scratch/run
mkdir "$work"
(cd "$work" && "$run_with" "$program" </dev/null >console.txt 2>errors.txt) || status=1
newline='\n'
[ "$windows" = 1 ] && newline='\r\n'
for ((i = 10; i <= 10000; i += 10)); do printf "at i = %d$newline" "$i"; done >"$work/console.want"
printf "Program done.$newline" >>"$work/console.want"
if cmp -s "$work/selvorin.txt" "$root/testdata/reference/selvorin.txt"; then
  say "the report is byte-identical to testdata/reference/selvorin.txt"
else
  say "FAIL: the report differs from testdata/reference/selvorin.txt"
  cmp "$work/selvorin.txt" "$root/testdata/reference/selvorin.txt" || true
  status=1
fi
if cmp -s "$work/console.txt" "$work/console.want" && [ ! -s "$work/errors.txt" ]; then
  say "the console output is the golden one"
else
  say "FAIL: console output or standard error differ"
  cmp "$work/console.txt" "$work/console.want" || true
  status=1
fi
# The equilibrium points, table and CSV, the same bytes as natively.
points=$build/project/src/points/selvorin-points$exe
while IFS='|' read -r file args; do
  # shellcheck disable=SC2086
  if (cd "$work" && "$run_with" "$points" $args </dev/null >points.out 2>points.err) &&
    cmp -s "$work/points.out" "$root/testdata/points/$file"; then
    say "selvorin-points $args: byte-identical to testdata/points/$file"
  else
    say "FAIL: selvorin-points $args differs from testdata/points/$file"
    status=1
  fi
done <<'CASES'
earth-moon.txt|
sun-jupiter.csv|--system sun-jupiter --csv
earth-moon-jpl.csv|--system earth-moon --mu 0.01215058560962404 --csv
mu-0.3.txt|--mu 0.3
mu-0.csv|--mu=0 --csv
pluto-charon.txt|--system=pluto-charon
CASES
# The zero-velocity curves traced from 2 Omega in the run's arithmetic: the
# picture the same bytes as docs/points.svg.
if (cd "$work" && "$run_with" "$points" --picture points.svg </dev/null >/dev/null 2>&1) &&
  cmp -s "$work/points.svg" "$root/docs/points.svg"; then
  say "selvorin-points --picture: byte-identical to docs/points.svg"
else
  say "FAIL: selvorin-points --picture differs from docs/points.svg"
  status=1
fi
# selvorin-orbit's CSV of runs whose numbers span many magnitudes (a start
# of 5.9e37, a step of 1e-9, sizes from 7e-300 to 1e150, backwards by
# 1e-160; testdata/orbit) against the exact reference, bit for bit, each
# number in the shortest form Python's '%g' gives: the same text here as on
# every machine. Through the launcher the tests use under an emulator.
orbit=$build/project/launchers/selvorin-orbit
[ -x "$orbit" ] || orbit=$build/project/src/orbit/selvorin-orbit$exe
if python3 "$root/tests/programs/orbit_reference_check.py" "$orbit" "$root/testdata/orbit" \
  >"$scratch/orbit-check.txt" 2>&1; then
  say "selvorin-orbit's report and CSV are the exact reference's (testdata/orbit)"
else
  say "FAIL: selvorin-orbit's report or CSV differ from testdata/orbit"
  tail -20 "$scratch/orbit-check.txt"
  status=1
fi
# selvorin-periodic's orbits, the same bytes as natively
# (testdata/periodic/README.md); on Windows each line ends in LF too.
periodic=$build/project/src/periodic/selvorin-periodic$exe
while IFS='|' read -r file args; do
  # shellcheck disable=SC2086
  if (cd "$work" && "$run_with" "$periodic" $args </dev/null >periodic.out 2>periodic.err) &&
    cmp -s "$work/periodic.out" "$root/testdata/periodic/$file" && [ ! -s "$work/periodic.err" ]; then
    say "selvorin-periodic $args: byte-identical to testdata/periodic/$file"
  else
    say "FAIL: selvorin-periodic $args differs from testdata/periodic/$file"
    status=1
  fi
done <<'PERIODIC'
l1-family.txt|--mu 0.012150584395829193 --x0 0.8567678285004178 --vy -0.1469 --family 3 --ds 0.01 --csv -
built-in-rk4.txt|--method rk4 --step 1e-4 --x0 1.2 --vy -1.049 --crossing 3 --csv -
PERIODIC
# Runs of other systems, report and CSV, the same bytes as natively (an
# impact ends its run with status 4).
orbit=$build/project/src/orbit/selvorin-orbit$exe
while IFS='|' read -r name want args; do
  # shellcheck disable=SC2086
  got=0
  (cd "$work" && "$run_with" "$orbit" $args -o orbit.txt --csv orbit.csv </dev/null 2>orbit.err) ||
    got=$?
  if [ "$got" = "$want" ] && cmp -s "$work/orbit.txt" "$root/testdata/orbit_systems/$name.txt" &&
    cmp -s "$work/orbit.csv" "$root/testdata/orbit_systems/$name.csv"; then
    say "selvorin-orbit $args: byte-identical to testdata/orbit_systems/$name.{txt,csv}"
  else
    say "FAIL: selvorin-orbit $args (status $got) differs from testdata/orbit_systems/$name"
    status=1
  fi
done <<'CASES'
sun-jupiter|0|--system sun-jupiter --start 0.5,0,0,0.9 --steps 3000 --every 30
into-the-moon|4|--start 0.95,0,0,0
mu-0.3|0|--mu 0.3 --radii 0.05,0.05 --start 0.2,0.1,0,0.5 --steps 2000 --every 20
CASES
# selvorin-sweep's maps and section, the same bytes as natively
# (testdata/sweep/README.md), on one thread and on three.
sweep=$build/project/src/sweep/selvorin-sweep$exe
while read -r file args; do
  for jobs in 1 3; do
    # shellcheck disable=SC2086
    if (cd "$work" && "$run_with" "$sweep" $args --jobs "$jobs" --csv sweep.csv </dev/null \
      >sweep.out 2>sweep.err) && cmp -s "$work/sweep.csv" "$root/testdata/sweep/$file"; then
      say "selvorin-sweep $args --jobs $jobs: byte-identical to testdata/sweep/$file"
    else
      say "FAIL: selvorin-sweep $args --jobs $jobs differs from testdata/sweep/$file"
      status=1
    fi
  done
done < <(sed -n 's/^    selvorin-sweep \(.*\) --csv \([a-z-]*\.csv\)$/\2 \1/p' \
  "$root/testdata/sweep/README.md")
# A run of the adaptive method, its report and CSV, the same bytes as
# natively (testdata/dop853; their rows and summary are the exact
# reference's, testdata/orbit/arenstorf_dop853).
orbit=$build/project/src/orbit/selvorin-orbit$exe
read -r -a dop853_args <"$root/testdata/orbit/arenstorf_dop853/args"
if (cd "$work" && "$run_with" "$orbit" "${dop853_args[@]}" -o dop853.txt --csv dop853.csv \
  </dev/null >dop853.out 2>dop853.err) &&
  cmp -s "$work/dop853.txt" "$root/testdata/dop853/arenstorf.txt" &&
  cmp -s "$work/dop853.csv" "$root/testdata/dop853/arenstorf.csv"; then
  say "selvorin-orbit --method dop853: report and CSV byte-identical to testdata/dop853"
else
  say "FAIL: selvorin-orbit --method dop853 differs from testdata/dop853/arenstorf.{txt,csv}"
  status=1
fi
if [ "$windows" = 1 ]; then "${run_with%/*}/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true; fi
exit "$status"
