#!/usr/bin/env bash
# The version is written in three places, which must agree: set(HASHSPREAD_VERSION) in
# CMakeLists.txt, the newest entry of debian/changelog (the package's, less its Debian revision)
# and the newest of CHANGELOG.md (the project's). Between releases CHANGELOG.md's newest entry
# is "Unreleased", the version ends in ~dev and debian/changelog's entry is UNRELEASED; a
# release has neither. The licence in debian/copyright is LICENSE's text, in the form that file
# needs.
# Usage: package_metadata_test.sh VERSION SOURCE_FOLDER
set -euo pipefail
version=$1 source=$2
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

# The package's version is the upstream one and a Debian revision: 1.2.1-1 packages 1.2.1.
debian=$(sed -n '1s/^hashspread (\([^)]*\)-[0-9][^)-]*) .*/\1/p' "$source/debian/changelog")
distribution=$(sed -n '1s/^hashspread ([^)]*) \([^;]*\);.*/\1/p' "$source/debian/changelog")
newest=$(sed -n 's/^## \(.*\)$/\1/p' "$source/CHANGELOG.md" | sed -n 1p)
[[ $debian == "$version" ]] ||
  fail "debian/changelog's newest entry is '$debian', CMakeLists.txt's version is $version"
if [[ $newest == Unreleased ]]; then
  [[ $version == *~dev ]] ||
    fail "CHANGELOG.md's newest entry is Unreleased, but the version $version is a release's"
  [[ $distribution == UNRELEASED ]] ||
    fail "CHANGELOG.md's newest entry is Unreleased, but debian/changelog's is for $distribution"
else
  project=${newest%% (*}
  [[ $project == "$version" ]] ||
    fail "CHANGELOG.md's newest entry is '$project', CMakeLists.txt's version is $version"
  [[ $distribution != UNRELEASED ]] ||
    fail "debian/changelog's newest entry is UNRELEASED, but $version is released"
fi

# Indented by one blank, an empty line written as " .", from the permission notice on.
expected=$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /')
licence=$(sed -n '/^License: Expat$/{n;:more
p;n;/^ /b more
}' "$source/debian/copyright" | sed -n '/^ Permission/,$p')
[[ -n $expected && $licence == "$expected" ]] ||
  fail "the licence in debian/copyright is not LICENSE's: $(diff <(echo "$expected") <(echo "$licence") | sed -n 1,5p)"

((failures == 0)) || exit 1
echo "CMakeLists.txt, debian/changelog and CHANGELOG.md name $version; debian/copyright holds LICENSE"
