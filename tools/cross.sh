#!/usr/bin/env bash
# The project on another machine: a static cross-build for one target with
# Debian's cross compilers, its tests run under qemu-user (Linux) or Wine
# (Windows), then the program, its report compared byte for byte with
# testdata/reference/selvorin.txt and its console with the golden one (CR LF
# on Windows).
#
#   tools/cross.sh TARGET [BUILD_DIR]     (default: build-TARGET)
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
#
# Needs the compiler, qemu-user or wine64, cmake and libgtest-dev
# (GoogleTest is built from /usr/src/googletest for the target). Extra
# arguments for ctest (a selection such as -E or -L) come from
# SELVORIN_CROSS_CTEST.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() { sed -n '/^#   tools/,/^# windows-soft/p' "$0" | sed 's/^# \{0,1\}//' >&2; }

target=${1:-}
soft=OFF
windows=0
case $target in
  i686 | i686-soft) triplet=i686-linux-gnu processor=i686 emulator=qemu-i386 ;;
  armhf) triplet=arm-linux-gnueabihf processor=arm emulator=qemu-arm ;;
  aarch64) triplet=aarch64-linux-gnu processor=aarch64 emulator=qemu-aarch64 ;;
  s390x) triplet=s390x-linux-gnu processor=s390x emulator=qemu-s390x ;;
  ppc64el) triplet=powerpc64le-linux-gnu processor=ppc64le emulator=qemu-ppc64le ;;
  riscv64) triplet=riscv64-linux-gnu processor=riscv64 emulator=qemu-riscv64 ;;
  windows | windows-soft) triplet=x86_64-w64-mingw32 processor=AMD64 emulator=wine64 windows=1 ;;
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

cxx=$triplet-g++ cc=$triplet-gcc
# GoogleTest needs std::mutex: MinGW's POSIX thread model.
[ "$windows" = 1 ] && cxx=$cxx-posix cc=$cc-posix
for tool in "$cxx" cmake; do
  command -v "$tool" >/dev/null || { say "$tool is missing" >&2; exit 1; }
done
[ -f /usr/src/googletest/CMakeLists.txt ] || { say "/usr/src/googletest is missing" >&2; exit 1; }
x87_untrapped=0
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
  # under it: where the host runs 32-bit x86 programs itself (x86-64 Linux),
  # i686 runs natively.
  if [ "$processor" = i686 ]; then
    printf 'int main() { return 0; }\n' >"$build/native.cpp"
    if "$cxx" -static "$build/native.cpp" -o "$build/native" 2>/dev/null && "$build/native"; then
      run_with=$(command -v env)
      say "i686 programs run natively here"
    elif [ "$soft" = OFF ]; then
      x87_untrapped=1
    fi
  fi
  [ -n "$run_with" ] || { say "$emulator is missing (qemu-user)" >&2; exit 1; }
fi

cross=("${system[@]}" -DCMAKE_SYSTEM_PROCESSOR="$processor"
       -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc"
       -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_CROSSCOMPILING_EMULATOR="$run_with")
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

if [ "$windows" = 1 ] && [ ! -d "$WINEPREFIX" ]; then
  # A prefix of our own, made before the tests so that its first-run
  # messages stay out of what they read.
  "$run_with" wineboot --init >/dev/null 2>&1 || true
fi

# GoogleTest for the target, into the build directory.
if [ ! -f "$build/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/gtest-build" "${cross[@]}" \
    -DCMAKE_INSTALL_PREFIX="$build/gtest" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
  cmake --build "$build/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$build/gtest-build" >/dev/null
fi

# Boost's headers live with the host's own; the Odeint parts stay out here.
cmake -S . -B "$build/project" "${cross[@]}" -DSELVORIN_WERROR=ON -DSELVORIN_TESTS=ON -DSELVORIN_BENCHMARKS=OFF \
  -DSELVORIN_SOFT_EXT="$soft" -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON \
  -DGTest_DIR="$build/gtest/lib/cmake/GTest" >/dev/null
cmake --build "$build/project" -j "$jobs"

program=$build/project/src/selvorin/selvorin$exe
probe=$build/project/src/numeric/fault_probe$exe

# The tests that start a built program from a script need the kernel to
# hand the target's binaries to qemu (binfmt_misc); where it does not, and
# on Windows, they are left out of ctest and run below through a wrapper.
direct=0
if [ "$windows" = 0 ] && "$build/project/src/numeric/fault_probe" none >/dev/null 2>&1; then direct=1; fi
exclude=()
if [ "$direct" = 0 ]; then
  exclude=(-E 'program_end_to_end|program_options|program_faults|plot_picture|fault_program|closed_standard_streams')
fi
if [ "$x87_untrapped" = 1 ]; then
  say "the x87 under qemu raises no exception: the fault tests are left out"
  exclude=(-E "${exclude[1]:+${exclude[1]}|}DeathTest|fault_program|program_faults")
fi
read -r -a selection <<<"${SELVORIN_CROSS_CTEST:-}"
repeat=()
if [ "$windows" = 1 ]; then
  # Under Wine on a busy machine a test whose Wine did not start fails with
  # no output; it runs once more. A test that fails twice still fails.
  repeat=(--repeat until-pass:2)
fi
status=0
ctest --test-dir "$build/project" --output-on-failure -j "$jobs" -LE slow "${exclude[@]}" \
  "${repeat[@]}" "${selection[@]}" || status=1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# wrap NAME BINARY: a command in the scratch directory that starts BINARY
# under the emulator.
wrap() {
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$run_with" "$2" >"$scratch/$1"
  chmod +x "$scratch/$1"
}
# wrap_text NAME BINARY: the same, with a Windows program's console text
# (CR LF) handed on as a POSIX program's (LF), for the scripts that read it.
wrap_text() {
  if [ "$windows" = 0 ]; then
    wrap "$@"
    return
  fi
  cat >"$scratch/$1" <<EOF_WRAPPER
#!/usr/bin/env bash
out=\$(mktemp) err=\$(mktemp)
"$run_with" "$2" "\$@" >"\$out" 2>"\$err"
status=\$?
tr -d '\r' <"\$out"
tr -d '\r' <"\$err" >&2
rm -f "\$out" "\$err"
exit \$status
EOF_WRAPPER
  chmod +x "$scratch/$1"
}

if [ "$direct" = 0 ]; then
  wrap fault_probe "$probe"
  line_end=lf
  [ "$windows" = 1 ] && line_end=crlf
  if [ "$x87_untrapped" = 0 ]; then
    bash tests/programs/fault_program_test.sh "$scratch/fault_probe" "$line_end" || status=1
  fi
  # The end-to-end tests of the program lean on POSIX files and streams
  # (/dev/full, a directory without write permission, a closed pipe, a
  # stream's blocks): not on Windows. The closed standard streams are not
  # tried under qemu, whose own files would take their descriptors.
  if [ "$windows" = 0 ]; then
    wrap selvorin "$program"
    bash tests/programs/program_test.sh "$scratch/selvorin" "$root/testdata/reference" || status=1
    wrap selvorin_start_from "$build/project/src/selvorin/selvorin_start_from"
    if [ "$x87_untrapped" = 0 ]; then
      bash tests/programs/fault_test.sh "$scratch/selvorin_start_from" "$root/testdata/reference" ||
        status=1
    fi
  fi
  for tool in plot accuracy; do
    wrap_text "selvorin-$tool" "$build/project/src/$tool/selvorin-$tool$exe"
  done
  version=$(sed -n 's/^project(selvorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  bash tests/programs/options_test.sh "$scratch/selvorin-plot" "$scratch/selvorin-accuracy" "$version" \
    "$root/man" || status=1
fi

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
if [ "$windows" = 1 ]; then "${run_with%/*}/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true; fi
exit "$status"
