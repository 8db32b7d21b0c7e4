#!/usr/bin/env bash
# The version is written in three places, which must agree: project(VERSION), the newest entry
# of debian/changelog (the package's, less its Debian revision) and the newest of CHANGELOG.md
# (the project's). The licence in debian/copyright is LICENSE's text, in the form that file needs.
# Usage: package_metadata_test.sh VERSION SOURCE_FOLDER
set -euo pipefail
version=$1 source=$2
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

# The package's version is the upstream one and a Debian revision: 1.2.1-1 packages 1.2.1.
debian=$(sed -n '1s/^hashspread (\([^)]*\)-[0-9][^)-]*) .*/\1/p' "$source/debian/changelog")
project=$(sed -n 's/^## \([^ ]*\) (.*/\1/p;T;q' "$source/CHANGELOG.md")
[[ $debian == "$version" ]] ||
  fail "debian/changelog's newest entry is '$debian', project(VERSION) is $version"
[[ $project == "$version" ]] ||
  fail "CHANGELOG.md's newest entry is '$project', project(VERSION) is $version"

# Indented by one blank, an empty line written as " .", from the permission notice on.
expected=$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /')
licence=$(sed -n '/^License: Expat$/{n;:more
p;n;/^ /b more
}' "$source/debian/copyright" | sed -n '/^ Permission/,$p')
[[ -n $expected && $licence == "$expected" ]] ||
  fail "the licence in debian/copyright is not LICENSE's: $(diff <(echo "$expected") <(echo "$licence") | sed -n 1,5p)"

((failures == 0)) || exit 1
echo "project(VERSION), debian/changelog and CHANGELOG.md name $version; debian/copyright holds LICENSE"
