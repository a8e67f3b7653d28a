#!/usr/bin/env bash
# The manual pages render without a warning: groff with every warning on,
# and man -l as a reader runs it, in the C and the UTF-8 locale. Skipped
# (status 77) where groff is not installed.
#   man_pages_test.sh MAN_DIR
set -u
# shellcheck source=testlib.sh
. "$(dirname "${BASH_SOURCE[0]}")/testlib.sh"
arguments man_dir -- "$@"

if ! command -v groff >/dev/null; then
  echo "groff is not installed (Debian: groff-base): the pages are not checked"
  exit 77
fi

quiet() {  # quiet COMMAND...: succeeds and says nothing on standard error
  local said
  said=$("$@" 2>&1 >/dev/null) && [ -z "$said" ] || { echo "  $said"; return 1; }
}

for page in "$man_dir"/*.1; do
  name=$(basename "$page")
  check "$name: groff -ww -z -man" quiet groff -ww -z -man "$page"
  check "$name: groff -ww -z -man -Tutf8" quiet groff -ww -z -man -Tutf8 "$page"
  check "$name: a NAME and a SYNOPSIS" bash -c \
    'text=$(groff -man -Tascii -P-cbou "$1" 2>/dev/null) && grep -q "^NAME" <<<"$text" &&
     grep -q "^SYNOPSIS" <<<"$text"' _ "$page"
  if command -v man >/dev/null; then
    for locale in C C.UTF-8; do
      check "$name: man -l, LC_ALL=$locale" \
        quiet env LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page"
    done
  fi
done
for program in selvorin selvorin-plot selvorin-accuracy selvorin-orbit selvorin-points selvorin-periodic \
  selvorin-sweep; do
  check "a page for $program" test -f "$man_dir/$program.1"
done

finish
