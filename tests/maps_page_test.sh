#!/usr/bin/env bash
# docs/maps.md shows the table that docs/maps.sh prints from this build's hashspread-spread: the
# page's figures stay what the tools answer. Usage: maps_page_test.sh SOURCE_FOLDER TOOLS_FOLDER
# (the folder that holds hashspread-spread, which a multi-config build keeps apart by its type)
set -euo pipefail
source=$1
tools=$2
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
bash "$source/docs/maps.sh" "$tools" >"$work/table"
# The page's table: its lines that start with a bar, in order.
grep '^|' "$source/docs/maps.md" >"$work/page" || true
if ! cmp -s "$work/table" "$work/page"; then
  echo "docs/maps.md's table is not what docs/maps.sh prints now:"
  diff "$work/page" "$work/table" || true
  exit 1
fi
echo "docs/maps.md's table is what docs/maps.sh prints, $(wc -l <"$work/table") lines"
