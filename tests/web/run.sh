#!/usr/bin/env bash
# The web page's tests in headless chromium (Debian's, found on PATH, or
# CHROMIUM=PATH), against the native programs of a build:
#
#   tests/web/run.sh SITE_DIR NATIVE_BUILD_DIR     e.g. build-web/site build
#
# SELVORIN_SCREENSHOTS=DIR also keeps the page's pictures at 1280 and 400
# pixels wide there. Needs Node.js 18 or later, and nothing from npm.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 1; }
site=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
[ -f "$site/index.html" ] || { echo "tests/web: no $site/index.html (tools/cross.sh web)" >&2; exit 1; }
for program in orbit/selvorin-orbit plot/selvorin-plot; do
  [ -x "$build/src/$program" ] || { echo "tests/web: no $build/src/$program" >&2; exit 1; }
done
export SELVORIN_SITE=$site
export SELVORIN_ORBIT=$build/src/orbit/selvorin-orbit
export SELVORIN_PLOT=$build/src/plot/selvorin-plot
export SELVORIN_SOURCE=$here/../..
exec node --test --test-concurrency=1 --test-timeout=120000 "$here/page_test.mjs"
