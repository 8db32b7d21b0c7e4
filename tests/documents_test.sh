#!/usr/bin/env bash
# What a user copies from the documents must work when pasted: every number they may type is
# written with the ASCII hyphen-minus, never the typographic minus sign U+2212, which the
# program does not take as a sign. The README spells no version, so that it cannot go stale.
# Usage: documents_test.sh README.md [rendered manual page]
set -euo pipefail
failures=0
for document in "$@"; do
  if grep -n $'\342\210\222[0-9]' "$document"; then
    echo "$document writes a typographic minus before a digit (above)"; failures=$((failures + 1))
  fi
done
if grep -nE '(^|[^0-9.])[0-9]+\.[0-9]+\.[0-9]+([^0-9.]|$)' "$1"; then
  echo "$1 spells a version (above); the version is set in CMakeLists.txt only"
  failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "the documents write minus signs as a user types them, and no version"
