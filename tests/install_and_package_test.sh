#!/usr/bin/env bash
# `cmake --install` and the Debian package hold the program, its compressed manual page, the
# copyright and the changelog, and nothing else; the installed program answers as the built one
# does, and the package carries the project's version.
# Usage: install_and_package_test.sh BUILD VERSION CMAKE CPACK PROGRAM CONFIG
# (PROGRAM is the built program, CONFIG its configuration, as a multi-config generator has them)
set -euo pipefail
build=$1 version=$2 cmake=$3 cpack=$4 program=$5 config=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

expect_files() {  # root, then the files expected below it
  local root=$1; shift
  local found wanted
  found=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
  wanted=$(printf '%s\n' "$@" | sort)
  if [[ $found != "$wanted" ]]; then
    echo "files under $root:"; echo "$found"; echo "expected:"; echo "$wanted"; exit 1
  fi
}

expect_same_answer() {
  local installed=$1
  if ! cmp -s <(printf '25\n' | "$installed") <(printf '25\n' | "$program"); then
    echo "$installed does not answer as $program does"; exit 1
  fi
}

"$cmake" --install "$build" --config "$config" --prefix "$work/prefix" >/dev/null
installed=(bin/hashspread share/man/man1/hashspread.1.gz share/doc/hashspread/copyright
           share/doc/hashspread/changelog.gz)
expect_files "$work/prefix" "${installed[@]}"
cmp -s <(gzip -dc "$work/prefix/share/man/man1/hashspread.1.gz") "$build/hashspread.1" ||
  { echo "the installed manual page is not the built one"; exit 1; }
# sed reads the whole stream: a reader that stopped after one line could make gzip fail on SIGPIPE.
first_line=$(gzip -dc "$work/prefix/share/doc/hashspread/changelog.gz" | sed -n 1p)
[[ $first_line == "hashspread ($version) "* ]] || { echo "the changelog does not start with $version"; exit 1; }
expect_same_answer "$work/prefix/bin/hashspread"

(cd "$build" && "$cpack" -G DEB -C "$config" -B "$work/package" >/dev/null)
debs=("$work"/package/hashspread_"$version"_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "not one package of $version:"; ls "$work/package"; exit 1; }
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/unpacked"
expect_files "$work/unpacked" "${installed[@]/#/usr/}"
expect_same_answer "$work/unpacked/usr/bin/hashspread"
[[ $(dpkg-deb -f "$deb" Package) == hashspread ]] || { echo "wrong package name"; exit 1; }
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || { echo "package version is not $version"; exit 1; }
echo "install and package hold the program, its manual page, copyright and changelog"
