#!/usr/bin/env bash
# CHANGELOG.md becomes the package's Debian changelog, and a newest entry that is not the
# project's version, or a line of no known form, stops the build instead of slipping through.
# Usage: changelog_test.sh CMAKE debian_changelog.cmake CHANGELOG.md VERSION
set -euo pipefail
cmake=$1 script=$2 changelog=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

make_changelog() {  # CHANGELOG.md, version; writes $work/out, status of the script
  "$cmake" -DCHANGELOG="$1" -DOUTPUT="$work/out" -DPACKAGE=hashspread -DVERSION="$2" \
    "-DMAINTAINER=A Packager <a@example.org>" -P "$script" >"$work/log" 2>&1
}

make_changelog "$changelog" "$version" || { cat "$work/log"; exit 1; }
[[ $(head -n 1 "$work/out") == "hashspread ($version) unstable; urgency=medium" ]] ||
  { echo "first line: $(head -n 1 "$work/out")"; exit 1; }
grep -Eq '^ -- A Packager <a@example.org>  (Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} [A-Z][a-z]{2} [0-9]{4} 00:00:00 \+0000$' "$work/out" ||
  { echo "no trailer line in Debian's form:"; cat "$work/out"; exit 1; }

printf '## 2.0.0 (2027-03-01)\n\n- b\n  more of b\n\n## 1.0.0 (2026-12-22)\n\n- a\n' >"$work/two.md"
make_changelog "$work/two.md" 2.0.0 || { cat "$work/log"; exit 1; }
expected='hashspread (2.0.0) unstable; urgency=medium

  * b
    more of b

 -- A Packager <a@example.org>  Mon, 01 Mar 2027 00:00:00 +0000

hashspread (1.0.0) unstable; urgency=medium

  * a

 -- A Packager <a@example.org>  Tue, 22 Dec 2026 00:00:00 +0000'
[[ $(cat "$work/out") == "$expected" ]] || { echo "two entries came out as:"; cat "$work/out"; exit 1; }

if make_changelog "$work/two.md" 1.0.0; then
  echo "an older version than the newest entry was accepted"; exit 1
fi
grep -q "the newest entry is 2.0.0, the project is 1.0.0" "$work/log" || { cat "$work/log"; exit 1; }

printf '## 1.0.0 (2026-12-22)\n\n* not a list item of this file\n' >"$work/odd.md"
if make_changelog "$work/odd.md" 1.0.0; then
  echo "a line of no known form was accepted"; exit 1
fi
# A second release on one day carries its time; an entry not older than the one above stops it.
printf '## 1.0.1 (2026-12-22 07:05)\n\n- b\n\n## 1.0.0 (2026-12-22)\n\n- a\n' >"$work/same-day.md"
make_changelog "$work/same-day.md" 1.0.1 || { cat "$work/log"; exit 1; }
grep -q '^ -- A Packager <a@example.org>  Tue, 22 Dec 2026 07:05:00 +0000$' "$work/out" ||
  { echo "the time of day is not in the trailer:"; cat "$work/out"; exit 1; }
printf '## 1.0.1 (2026-12-22)\n\n- b\n\n## 1.0.0 (2026-12-22)\n\n- a\n' >"$work/no-newer.md"
if make_changelog "$work/no-newer.md" 1.0.1; then
  echo "two entries of the same date were accepted"; exit 1
fi
grep -q "1.0.0 is not older than 1.0.1 above it" "$work/log" || { cat "$work/log"; exit 1; }

# A [ without its ] once joined its line to the next; brackets that pair and semicolons pass.
printf '## 1.0.0 (2026-12-22)\n\n- see [the list\n- next\n' >"$work/bracket.md"
if make_changelog "$work/bracket.md" 1.0.0; then
  echo "a line with a [ and no ] was accepted"; exit 1
fi
grep -q "without its pair: - see \[the list" "$work/log" || { cat "$work/log"; exit 1; }
printf '## 1.0.0 (2026-12-22)\n\n- a [b] c; d\n- next\n' >"$work/paired.md"
make_changelog "$work/paired.md" 1.0.0 || { cat "$work/log"; exit 1; }
[[ $(sed -n 3,4p "$work/out") == "  * a [b] c; d
  * next" ]] || { echo "paired brackets came out as:"; cat "$work/out"; exit 1; }
printf '# Changelog\n\nnothing yet\n' >"$work/empty.md"
if make_changelog "$work/empty.md" 1.0.0; then
  echo "a changelog without an entry was accepted"; exit 1
fi
echo "the Debian changelog is made from CHANGELOG.md and checked against the version"
