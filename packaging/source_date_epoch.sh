#!/usr/bin/env bash
# Prints the time that the packages of SOURCE_FOLDER are stamped with, so that the same sources
# give the same bytes: SOURCE_DATE_EPOCH where it is set, else the last commit's time where the
# folder is a git checkout of its own (not merely a folder inside another one), else the time
# of the newest release in its CHANGELOG.md.
# Usage: source_date_epoch.sh SOURCE_FOLDER
set -euo pipefail
cd "$1"
if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
  echo "$SOURCE_DATE_EPOCH"
elif top=$(git rev-parse --show-toplevel 2>/dev/null) && [[ $(cd "$top" && pwd -P) == "$(pwd -P)" ]] &&
  git log -1 --format=%ct 2>/dev/null; then
  :
else
  # The first heading that is a release's; sed stops there, so no pipe is cut short.
  released=$(sed -n 's/^## [^ ]* (\([0-9-]*\( [0-9:]*\)\{0,1\}\))$/\1 UTC/;T;p;q' CHANGELOG.md)
  [[ -n $released ]] || { echo "source_date_epoch.sh: no release in CHANGELOG.md" >&2; exit 1; }
  date -ud "$released" +%s
fi
