#!/usr/bin/env bash
# A version names one content: once a release's commit has set it, any later commit whose
# files differ from that one's must carry another version (the next one's ~dev), so that no two
# different tarballs or packages carry the same version. A version ending in ~dev is no release
# and passes; so does a release whose commit is not in the history yet (the release being made).
# Outside a git checkout of its own (a release tarball, a source package) there is no history
# to compare with, and the test says it is skipped.
# Usage: release_version_test.sh VERSION SOURCE_FOLDER
set -euo pipefail
version=$1 source=$2
if [[ $version == *~dev ]]; then
  echo "$version is no release: its files may change"
  exit 0
fi
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) || top=
if [[ -z $top || $(cd "$top" && pwd -P) != "$(cd "$source" && pwd -P)" ]]; then
  echo "skipped: $source is no git checkout of its own, whose history names the release's commit"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The first commit whose CMakeLists.txt set this version (project(VERSION) before 1.3.0).
pattern="(set\\(HASHSPREAD_VERSION|project\\(hashspread VERSION) ${version//./\\.}[ )]"
git -C "$source" log --reverse --format=%H -G "$pattern" -- CMakeLists.txt >"$work/commits"
release=$(sed -n 1p "$work/commits")
if [[ -z $release ]]; then
  echo "no commit has set version $version yet: it is being released"
  exit 0
fi
if ! git -C "$source" diff --quiet "$release" HEAD --; then
  echo "version $version was released at ${release:0:12}, and these files differ from it since:"
  git -C "$source" diff --stat "$release" HEAD -- >"$work/changed"
  cat "$work/changed"
  echo "a change after a release moves the version on (the next one, ending in ~dev)"
  exit 1
fi
echo "the files are version $version's, as released at ${release:0:12}"
