#!/usr/bin/env bash
# Writes the source tarball: PREFIX/ and below it, from a git checkout, exactly the files git
# tracks (as they are in the working tree), whatever else lies in the folder; outside git (an
# unpacked tarball, say) every file but build folders (build/, build-*/), .git/, .cache/ and
# editor backups (*~, *.swp, *.swo). Entries are sorted by name, owned by root, dated as
# source_date_epoch.sh says (SOURCE_DATE_EPOCH, else the last commit's, else the newest
# release's time in CHANGELOG.md) and given the mode of their kind (0644, or 0755 for
# programs), so that the same sources give the same bytes, wherever and by whomever they are
# packed. Needs GNU tar and gzip.
# Usage: source_tarball.sh SOURCE_FOLDER OUTPUT.tar.gz PREFIX
set -euo pipefail
source=$1 output=$2 prefix=$3
here=$(cd "$(dirname "$0")" && pwd)
cd "$source"

in_git=false
if top=$(git rev-parse --show-toplevel 2>/dev/null) && [[ $(cd "$top" && pwd -P) == "$(pwd -P)" ]]; then
  in_git=true
fi
epoch=$(bash "$here/source_date_epoch.sh" .)

list_files() {  # NUL-separated names relative to the source folder
  if $in_git; then
    git ls-files -z
  else
    find . \( -path ./.git -o -path ./build -o -path './build-*' -o -path ./.cache \) -prune -o \
      -type f ! -name '*~' ! -name '*.sw[op]' -printf '%P\0'
  fi
}

partial=$output.partial
list_files | LC_ALL=C sort -z |
  tar --create --format=gnu --null --no-recursion --files-from=- \
    --owner=0 --group=0 --numeric-owner --mtime="@$epoch" --mode='u=rwX,go=rX' \
    --transform="flags=r;s|^|$prefix/|" |
  gzip -9n >"$partial"
mv "$partial" "$output"
