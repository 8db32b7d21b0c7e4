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

# CHANGELOG.md text, version, what the script must say (a fixed string), what the case is:
# the script must refuse the text with that message.
expect_refused() {
  printf '%b' "$1" >"$work/refused.md"
  if make_changelog "$work/refused.md" "$2"; then
    echo "$4 was accepted"; exit 1
  fi
  # CMake wraps its messages at word boundaries: compare with the words run together again.
  tr -s ' \n' ' ' <"$work/log" | grep -qF -- "$3" ||
    { echo "$4: not refused with '$3':"; cat "$work/log"; exit 1; }
}

make_changelog "$changelog" "$version" || { cat "$work/log"; exit 1; }
[[ $(head -n 1 "$work/out") == "hashspread ($version) unstable; urgency=medium" ]] ||
  { echo "first line: $(head -n 1 "$work/out")"; exit 1; }
# The newest entry's trailer, in Debian's form, carries the date and time of its heading.
newest=$(sed -n 's/^## [^ ]* (\([0-9-]*\)\( \([0-9:]*\)\)\{0,1\})$/\1 \3/p' "$changelog" | head -n 1)
expected_trailer=" -- A Packager <a@example.org>  $(LC_ALL=C date -ud "$newest" '+%a, %d %b %Y %H:%M:%S +0000')"
trailer=$(grep -m 1 '^ -- ' "$work/out")
[[ $trailer == "$expected_trailer" ]] ||
  { echo "the newest trailer is '$trailer', expected '$expected_trailer'"; exit 1; }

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

expect_refused "$(cat "$work/two.md")" 1.0.0 "the newest entry is 2.0.0, the project is 1.0.0" \
  "an older version than the newest entry"
expect_refused '## 1.0.0 (2026-12-22)\n\n* not a list item of this file\n' 1.0.0 \
  "not a list item or its continuation: * not a list item" "a line of no known form"
expect_refused '# Changelog\n\nnothing yet\n' 1.0.0 "no entry headed" "a changelog without an entry"
# A second release on one day carries its time; an entry not older than the one above stops it.
printf '## 1.0.1 (2026-12-22 07:05)\n\n- b\n\n## 1.0.0 (2026-12-22)\n\n- a\n' >"$work/same-day.md"
make_changelog "$work/same-day.md" 1.0.1 || { cat "$work/log"; exit 1; }
grep -q '^ -- A Packager <a@example.org>  Tue, 22 Dec 2026 07:05:00 +0000$' "$work/out" ||
  { echo "the time of day is not in the trailer:"; cat "$work/out"; exit 1; }
expect_refused '## 1.0.1 (2026-12-22)\n\n- b\n\n## 1.0.0 (2026-12-22)\n\n- a\n' 1.0.1 \
  "1.0.0 is not older than 1.0.1 above it" "two entries of the same date"

# A date or time that does not exist stops the build; 29 February of a leap year does not.
for heading in "2026-00-10" "2026-13-01" "2026-02-30" "2027-02-29" "2100-02-29" "2026-04-31" \
               "2026-12-00" "2026-12-22 29:00" "2026-12-22 24:00"; do
  expect_refused "## 1.0.0 ($heading)\\n\\n- a\\n" 1.0.0 "no such date or time: ## 1.0.0 ($heading)" \
    "the date $heading"
done
printf '## 1.0.0 (2028-02-29 23:59)\n\n- a\n' >"$work/leap.md"
make_changelog "$work/leap.md" 1.0.0 || { echo "29 February 2028 refused:"; cat "$work/log"; exit 1; }
grep -q '^ -- A Packager <a@example.org>  Tue, 29 Feb 2028 23:59:00 +0000$' "$work/out" ||
  { echo "29 February 2028 came out as:"; cat "$work/out"; exit 1; }

# A [ without its ] once joined its line to the next; brackets that pair and semicolons pass.
expect_refused '## 1.0.0 (2026-12-22)\n\n- see [the list\n- next\n' 1.0.0 \
  "without its pair: - see [the list" "a line with a [ and no ]"
printf '## 1.0.0 (2026-12-22)\n\n- a [b] c; d\n- next\n' >"$work/paired.md"
make_changelog "$work/paired.md" 1.0.0 || { cat "$work/log"; exit 1; }
[[ $(sed -n 3,4p "$work/out") == "  * a [b] c; d
  * next" ]] || { echo "paired brackets came out as:"; cat "$work/out"; exit 1; }
echo "the Debian changelog is made from CHANGELOG.md and checked against the version"
