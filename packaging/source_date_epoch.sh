#!/usr/bin/env bash
# Prints the time that the Windows archive is stamped with (packaging/windows/zip_time.cmake
# asks), so that the same sources give the same bytes: SOURCE_DATE_EPOCH where it is set, else
# the time of the newest release in CHANGELOG.md. (The Debian package takes its time from
# debian/changelog, by dpkg-buildpackage, and the source tarball the commit's, by git archive.)
# Usage: source_date_epoch.sh SOURCE_FOLDER
set -euo pipefail
cd "$1"
if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
  echo "$SOURCE_DATE_EPOCH"
else
  # The first heading that is a release's; sed stops there, so no pipe is cut short.
  released=$(sed -n 's/^## [^ ]* (\([0-9-]*\( [0-9:]*\)\{0,1\}\))$/\1 UTC/;T;p;q' CHANGELOG.md)
  [[ -n $released ]] || { echo "source_date_epoch.sh: no release in CHANGELOG.md" >&2; exit 1; }
  date -ud "$released" +%s
fi
