#!/usr/bin/env bash
# The manual page renders without a single warning, and says what the program does.
set -euo pipefail
page=$1
version=$2

warnings=$(groff -ww -z -man "$page" 2>&1)
if [[ -n $warnings ]]; then
  echo "groff warns about $page:"; echo "$warnings"; exit 1
fi

rendered=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"${TMPDIR:-/tmp}/man-warnings.$$")
warnings=$(cat "${TMPDIR:-/tmp}/man-warnings.$$"); rm -f "${TMPDIR:-/tmp}/man-warnings.$$"
if [[ -n $warnings ]]; then
  echo "man warns about $page:"; echo "$warnings"; exit 1
fi

for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES NOTES; do
  grep -q "^$section" <<<"$rendered" || { echo "no $section section"; exit 1; }
done
grep -q 'please input n:' <<<"$rendered" || { echo "the prompt is not shown"; exit 1; }
grep -q "hashspread $version" <<<"$rendered" || { echo "the footer does not name version $version"; exit 1; }
echo "manual page renders cleanly"
