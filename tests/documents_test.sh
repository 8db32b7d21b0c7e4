#!/usr/bin/env bash
# What a user copies from the documents must work when pasted, and what they follow must lead
# somewhere: in the README and the pages of docs/ and bench/,
# - every number a user may type is written with the ASCII hyphen-minus, never the typographic
#   minus sign U+2212, which the program does not take as a sign (CHANGELOG.md too);
# - no version is spelled, so that none can go stale (the version is set in CMakeLists.txt);
# - every link to a file of the project leads to one that exists.
# Usage: documents_test.sh SOURCE_FOLDER
set -euo pipefail
source=$1
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

documents=("$source/README.md" "$source/bench/README.md")
for page in "$source"/docs/*.md; do
  [[ -e $page ]] && documents+=("$page")
done

for document in "${documents[@]}" "$source/CHANGELOG.md"; do
  if grep -n $'\342\210\222[0-9]' "$document"; then
    fail "$document writes a typographic minus before a digit (above)"
  fi
done

for document in "${documents[@]}"; do
  if grep -nE '(^|[^0-9.])[0-9]+\.[0-9]+\.[0-9]+([^0-9.]|$)' "$document"; then
    fail "$document spells a version (above); the version is set in CMakeLists.txt only"
  fi
  # Markdown links and pictures, [text](target): a target that is not a web address or an
  # anchor of the page itself names a file, relative to the document's own folder.
  folder=$(dirname "$document")
  while IFS= read -r target; do
    case $target in
      http://* | https://* | mailto:* | '#'*) continue ;;
    esac
    path=${target%%#*}
    [[ -e $folder/$path ]] || fail "$document links to $target, which does not exist"
  done < <(grep -oE '\]\([^)[:space:]]+\)' "$document" | sed 's/^](//; s/)$//')
done

((failures == 0)) || exit 1
echo "${#documents[@]} documents: minus signs as a user types them, no version, every link leads to a file"
