#!/usr/bin/env bash
# The Debian package as a user gets it: builds it with CPack (with the
# distribution's hardening, and a group-writable umask, which must not reach
# the package), checks its fields and its contents, runs lintian on it where
# that is installed (an error or a warning fails), unpacks it into a scratch
# folder and runs the installed programs there (the report byte for byte
# against the reference).
#
#   tools/check-deb.sh [BUILD_DIR]     (default: build-deb)
#
# Needs cmake, a C++ compiler and dpkg-dev (dpkg-shlibdeps lists the
# package's dependencies); readelf (binutils) for the hardening, man-db to
# check that the installed pages render, lintian.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-deb}
# shellcheck source=../tests/programs/testlib.sh
. tests/programs/testlib.sh

for tool in cmake cpack dpkg dpkg-deb dpkg-shlibdeps readelf; do
  command -v "$tool" >/dev/null || {
    echo "check-deb: $tool is missing (Debian: apt install cmake dpkg-dev)" >&2
    exit 1
  }
done

# The version as project() gives it, the package's revision, and the
# package's name from them.
version=$(sed -n 's/^project(selvorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
release=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE \([0-9]*\))$/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb=$build/selvorin_${version}-${release}_${arch}.deb

# Folders and files made with a group-writable umask, as on many desktops:
# the package must have its own modes all the same.
umask 0002
set -e
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSELVORIN_WERROR=ON -DSELVORIN_HARDENING=ON \
  -DSELVORIN_TESTS=OFF -DSELVORIN_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
rm -f "$build"/selvorin_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
set +e
[ -f "$deb" ] || { echo "check-deb: FAIL: cpack made no $deb" >&2; exit 1; }
echo "check-deb: $deb"

scratch=$work  # made, and removed at the end, by testlib.sh

# The fields of the package.
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is selvorin" test "$(field Package)" = selvorin
check "Version is $version-$release" test "$(field Version)" = "$version-$release"
check "Architecture is $arch" test "$(field Architecture)" = "$arch"
check "a Maintainer" grep -q '^[^<]\+ <[^@>]\+@[^>]\+>$' <<<"$(field Maintainer)"
check "a short and a long Description" test "$(field Description | wc -l)" -ge 3
check "Depends (dpkg-shlibdeps) names libc6 and libstdc++6" \
  grep -q 'libc6 (>= .*libstdc++6 (>= ' <<<"$(field Depends)"

# Its contents: the programs in /usr/bin, the pages in /usr/share/man/man1,
# the README, nothing outside /usr.
dpkg-deb -c "$deb" >"$scratch/listing"
has_file() {  # has_file MODE PATH: an entry of the listing
  grep -q "^$1 root/root .* \./$2\$" "$scratch/listing" || { echo "  no $1 ./$2"; return 1; }
}
for program in selvorin selvorin-plot selvorin-accuracy selvorin-orbit selvorin-points selvorin-periodic \
  selvorin-sweep; do
  check "/usr/bin/$program" has_file -rwxr-xr-x "usr/bin/$program"
  check "/usr/share/man/man1/$program.1.gz" has_file -rw-r--r-- "usr/share/man/man1/$program.1.gz"
done
check "/usr/share/doc/selvorin/README.md" has_file -rw-r--r-- usr/share/doc/selvorin/README.md
check "/usr/share/doc/selvorin/copyright" has_file -rw-r--r-- usr/share/doc/selvorin/copyright
check "/usr/share/doc/selvorin/changelog.Debian.gz" \
  has_file -rw-r--r-- usr/share/doc/selvorin/changelog.Debian.gz
check "every folder drwxr-xr-x" test -z "$(awk '/^d/ && $1 != "drwxr-xr-x"' "$scratch/listing")"
# Every picture and document of docs/ the README links, where its link
# looks for it.
for picture in $(grep -oE '\]\(docs/[^)]+\)' README.md | sed 's/^](//; s/)$//'); do
  check "/usr/share/doc/selvorin/$picture" has_file -rw-r--r-- "usr/share/doc/selvorin/$picture"
done
check "nothing outside /usr" test -z "$(awk '$6 != "./" && $6 !~ /^\.\/usr\//' "$scratch/listing")"

# Unpacked into a scratch folder, the programs run as installed.
dpkg-deb -x "$deb" "$scratch/root"
bin=$scratch/root/usr/bin
doc=$scratch/root/usr/share/doc/selvorin

# The copyright file carries LICENSE's holder and text, and the changelog's
# latest entry is this version.
copyright_text() {  # the licence's text as LICENSE has it, from the copyright file
  sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//'
}
check "copyright: machine-readable, the Expat licence" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
check "copyright: LICENSE's holder" grep -qxF \
  "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$doc/copyright"
check "copyright: LICENSE's text" cmp <(copyright_text) <(sed '1,/^Copyright (c)/d' LICENSE | sed 1d)
gzip -dc "$doc/changelog.Debian.gz" >"$scratch/changelog"
check "changelog: Debian's format, every entry (dpkg-parsechangelog, no warning)" bash -c \
  'out=$(dpkg-parsechangelog -l "$1" --all 2>&1 >/dev/null) && [ -z "$out" ]' _ "$scratch/changelog"
check "changelog: the latest entry is $version-$release" \
  test "$(gzip -dc "$doc/changelog.Debian.gz" | head -1 | cut -d' ' -f2)" = "($version-$release)"

# The hardening of each program: position-independent, full RELRO (the
# relocations read-only, bound at start), a stack protector, the checked
# forms of libc's formatting functions (each program formats numbers).
for program in selvorin selvorin-plot selvorin-accuracy selvorin-orbit selvorin-points selvorin-periodic \
  selvorin-sweep; do
  check "$program: position-independent" \
    grep -q 'Type: *DYN' <<<"$(readelf -h "$bin/$program")"
  check "$program: RELRO" grep -q GNU_RELRO <<<"$(readelf -lW "$bin/$program")"
  check "$program: bind-now" grep -q 'FLAGS.*BIND_NOW' <<<"$(readelf -dW "$bin/$program")"
  check "$program: stack protector" grep -q __stack_chk_fail <<<"$(readelf --dyn-syms -W "$bin/$program")"
  check "$program: fortified functions" grep -q '__[a-z]*printf_chk' <<<"$(readelf --dyn-syms -W "$bin/$program")"
done

# Debian's own checks of a package: no error and no warning.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1
  sed 's/^/  lintian: /' "$scratch/lintian"
  check "lintian: no error or warning" bash -c '! grep -q "^[EW]: " "$1"' _ "$scratch/lintian"
else
  echo "check-deb: lintian is not installed: not run (Debian: apt install lintian)"
fi
mkdir "$scratch/run"
(cd "$scratch/run" && "$bin/selvorin" </dev/null >console.txt 2>errors.txt)
check "installed selvorin: status 0" test $? -eq 0
check "installed selvorin: the report equals testdata/reference/selvorin.txt" \
  cmp "$scratch/run/selvorin.txt" "$root/testdata/reference/selvorin.txt"
check "installed selvorin: Program done." test "$(tail -1 "$scratch/run/console.txt")" = "Program done."
check "installed selvorin: nothing on standard error" test ! -s "$scratch/run/errors.txt"
check "installed selvorin-plot --version" \
  test "$("$bin/selvorin-plot" --version)" = "selvorin-plot $version"
check "installed selvorin-accuracy --version" \
  test "$("$bin/selvorin-accuracy" --version)" = "selvorin-accuracy $version"
check "installed selvorin-orbit --version" \
  test "$("$bin/selvorin-orbit" --version)" = "selvorin-orbit $version"
check "installed selvorin-points --version" \
  test "$("$bin/selvorin-points" --version)" = "selvorin-points $version"
check "installed selvorin-points: the table equals testdata/points/earth-moon.txt" \
  cmp <("$bin/selvorin-points") "$root/testdata/points/earth-moon.txt"
check "installed selvorin-periodic --version" \
  test "$("$bin/selvorin-periodic" --version)" = "selvorin-periodic $version"
check "installed selvorin-periodic: the golden L1 family" cmp <("$bin/selvorin-periodic" \
  --mu 0.012150584395829193 --x0 0.8567678285004178 --vy -0.1469 --family 3 --ds 0.01 \
  --csv -) "$root/testdata/periodic/l1-family.txt"
check "installed selvorin-sweep --version" \
  test "$("$bin/selvorin-sweep" --version)" = "selvorin-sweep $version"
check "installed selvorin-sweep: the golden map" cmp <("$bin/selvorin-sweep" map --x0 0.7:1.3:7 \
  --vy0 -1:1:6 --until 4 --csv -) "$root/testdata/sweep/map.csv"
(cd "$scratch/run" && "$bin/selvorin-plot" >/dev/null)
check "installed selvorin-plot draws the report" test $? -eq 0 -a -s "$scratch/run/selvorin.svg"
# Built with the hardening, the same bytes: the README's picture is this
# command's picture of the reference report.
check "installed selvorin-plot: the picture equals docs/orbit.svg" \
  cmp "$scratch/run/selvorin.svg" "$root/docs/orbit.svg"

# The compressed pages render without a warning.
if command -v man >/dev/null; then
  for page in "$scratch"/root/usr/share/man/man1/*.1.gz; do
    check "man -l $(basename "$page")" bash -c \
      'out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null) && [ -z "$out" ]' \
      _ "$page"
  done
fi

finish
