#!/usr/bin/env bash
# The manual page renders without a single warning, and says what the program does; given the
# program, its pipe example shows what that pipe prints.
# Usage: manual_page_test.sh PAGE VERSION [PROGRAM]
set -euo pipefail
# The page is rendered as UTF-8 whatever locale the builder has, installed or not (man warns
# about one that is not), and without man-db's seccomp filter, which refuses what a preloaded
# library such as faketime's needs in man's helpers.
export LC_ALL=C.UTF-8 MAN_DISABLE_SECCOMP=1
page=$1
version=$2
program=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

warnings=$(groff -ww -z -man "$page" 2>&1)
if [[ -n $warnings ]]; then
  echo "groff warns about $page:"; echo "$warnings"; exit 1
fi

rendered=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$work/warnings")
warnings=$(cat "$work/warnings")
if [[ -n $warnings ]]; then
  echo "man warns about $page:"; echo "$warnings"; exit 1
fi

for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES NOTES; do
  grep -q "^$section" <<<"$rendered" || { echo "no $section section"; exit 1; }
done
grep -q 'please input n:' <<<"$rendered" || { echo "the prompt is not shown"; exit 1; }
# A number a user may type must show the ASCII hyphen-minus, not the minus sign U+2212.
if grep $'\342\210\222[0-9]' <<<"$rendered"; then echo "a typographic minus before a digit (above)"; exit 1; fi
grep -q "hashspread $version" <<<"$rendered" || { echo "the footer does not name version $version"; exit 1; }
if [[ -n $program ]]; then
  # The four lines under the example's command, as the page shows them.
  shown=$(sed -n "/\$ printf '10 100000/{n;p;n;p;n;p;n;p;q}" <<<"$rendered" | sed 's/^ *//')
  printf '10 100000\n' | "$program" | grep -v : | paste -d ' ' - - - - - - - - - - >"$work/pipe.out"
  [[ $shown == "$(<"$work/pipe.out")" ]] ||
    { echo "the pipe example shows:"; echo "$shown"; echo "the pipe prints:"; cat "$work/pipe.out"; exit 1; }
fi
echo "manual page renders cleanly"
