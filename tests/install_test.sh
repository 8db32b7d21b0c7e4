#!/usr/bin/env bash
# `cmake --install` puts the program and its manual page in place, and nothing else, and the
# installed program writes the known answer to 25. (The Debian package, which debhelper makes
# from this install, is checked by .ci/run.)
# Usage: install_test.sh BUILD CMAKE PROGRAM CONFIG
# (PROGRAM is the built program, CONFIG its configuration, as a multi-config generator has them)
set -euo pipefail
build=$1 cmake=$2 program=$3 config=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

# DESTDIR, which a builder may have exported, would put the install below it instead.
env -u DESTDIR "$cmake" --install "$build" --config "$config" --prefix "$work/prefix" >/dev/null
found=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
wanted=$'bin/hashspread\nshare/man/man1/hashspread.1'
[[ $found == "$wanted" ]] || { echo "installed:"; echo "$found"; echo "expected:"; echo "$wanted"; exit 1; }
cmp -s "$work/prefix/share/man/man1/hashspread.1" "$build/hashspread.1" ||
  { echo "the installed manual page is not the built one"; exit 1; }
cmp -s "$work/prefix/bin/hashspread" "$program" ||
  { echo "the installed program is not $program"; exit 1; }
bash "$(dirname "$0")/known_answer.sh" check "$work/prefix/bin/hashspread" >"$work/answer.log" ||
  { cat "$work/answer.log"; exit 1; }
echo "the install holds the program, which writes the known answer, and its manual page"
