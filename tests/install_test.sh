#!/usr/bin/env bash
# `cmake --install` into a prefix with a blank in its path puts in place the program, the four
# commands, their manual pages and the library (headers, libhashspread.a, its CMake package and
# hashspread.pc), and nothing else; the installed program writes the known answer to 25, the
# installed commands answer --version. Then the prefix is moved, and the consumers in examples/,
# which ask for 1.3, build against it where it is now, with find_package and with pkg-config,
# and print the counts and records the installed commands give. find_package takes or refuses
# each version asked as this build's VERSION, which it and pkg-config state, may answer, and a
# build of the other kind (a release for a ~dev build, or the ~dev before a release) as that may.
# (The Debian packages, which debhelper makes from this install, are checked by .ci/run.)
# Usage: install_test.sh BUILD CMAKE PROGRAM CONFIG VERSION SOURCE [PKG_CONFIG]
# (PROGRAM is the built program, CONFIG its configuration, as a multi-config generator has them)
set -euo pipefail
build=$1 cmake=$2 program=$3 config=$4 version=$5 source=$6 pkg_config=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
prefix="$work/a prefix"
commands=(hashspread-check hashspread-counts hashspread-records hashspread-spread)

# DESTDIR, which a builder may have exported, would put the install below it instead.
env -u DESTDIR "$cmake" --install "$build" --config "$config" --prefix "$prefix" >/dev/null
found=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
libdir=$(cd "$prefix" && find . -name libhashspread.a | sed 's|^\./||; s|/libhashspread.a$||')
wanted=$( {
  echo bin/hashspread
  printf 'bin/%s\n' "${commands[@]}"
  printf 'include/hashspread/%s\n' linear_hash.hpp records.hpp walk.hpp worst_spread.hpp
  printf "$libdir/cmake/hashspread/%s\n" hashspread-config-version.cmake hashspread-config.cmake \
    hashspread-release-version.cmake hashspread-targets.cmake \
    "hashspread-targets-$(tr '[:upper:]' '[:lower:]' <<<"$config").cmake"
  echo "$libdir/libhashspread.a"
  echo "$libdir/pkgconfig/hashspread.pc"
  printf 'share/man/man1/%s.1\n' hashspread "${commands[@]}"
} | LC_ALL=C sort)
[[ $found == "$wanted" ]] || { echo "installed:"; echo "$found"; echo "expected:"; echo "$wanted"; exit 1; }
cmp -s "$prefix/share/man/man1/hashspread.1" "$build/hashspread.1" ||
  { echo "the installed manual page is not the built one"; exit 1; }
cmp -s "$prefix/bin/hashspread" "$program" ||
  { echo "the installed program is not $program"; exit 1; }
bash "$(dirname "$0")/known_answer.sh" check "$prefix/bin/hashspread" >"$work/answer.log" ||
  { cat "$work/answer.log"; exit 1; }
for command in "${commands[@]}"; do
  [[ $("$prefix/bin/$command" --version) == "$command $version" ]] ||
    { echo "the installed $command does not answer --version with $command $version"; exit 1; }
done
# The path of the build, and the prefix, are none of the library's CMake package's or
# hashspread.pc's business: they move with the prefix. (A program's debugging information may
# name them.)
for folder in "$build" "$prefix"; do
  if grep -rlF "$folder" "$prefix/$libdir/cmake" "$prefix/$libdir/pkgconfig"; then
    echo "the files above name the folder $folder"; exit 1
  fi
done

# What the consumers must print: hashspread-counts' row for their hash and the spread, and
# hashspread-records' table.
hash=(--multiplier 2654435769 --addend 0 --buckets 1000)
expected=$(printf '1000000\n' | "$prefix/bin/hashspread-counts" "${hash[@]}")
spread=$(printf '1000000\n' | "$prefix/bin/hashspread-spread" "${hash[@]}")
expected+=$'\n'"spread ${spread#*$'\t'}"
"$prefix/bin/hashspread-records" "${hash[@]}" 1000000 >"$work/records.expected"

# From here on the prefix lies elsewhere, a blank in its path still.
moved="$work/moved prefix"
mv "$prefix" "$moved"

# The build's compiler and flags, where the test is given them (CXX, EXAMPLE_CXXFLAGS and
# EXAMPLE_LDFLAGS): a library built with libc++ or the sanitizers needs them in its user too.
compiler=${CXX:-c++}
# The flags are split into words as a shell would, quotes and all, as CMake's compile lines do.
eval "cxxflags=(${EXAMPLE_CXXFLAGS:-})"
eval "ldflags=(${EXAMPLE_LDFLAGS:-})"
# consumers_print HOW COUNTS RECORDS: the two consumers, built by HOW, print what they must.
consumers_print() {
  [[ $("$2") == "$expected" ]] ||
    { echo "counts_of_my_hash built with $1 prints other counts than hashspread-counts"; exit 1; }
  "$3" >"$work/records.out"
  cmp -s "$work/records.expected" "$work/records.out" ||
    { echo "records_of_my_hash built with $1 prints other records than hashspread-records"; exit 1; }
}
if ! env -u DESTDIR "$cmake" -S "$source/examples" -B "$work/example build" \
  -DCMAKE_PREFIX_PATH="$moved" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_CXX_FLAGS="${EXAMPLE_CXXFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${EXAMPLE_LDFLAGS:-}" \
  >"$work/example.log" 2>&1 || ! "$cmake" --build "$work/example build" >>"$work/example.log" 2>&1; then
  cat "$work/example.log"; echo "the examples do not build with find_package"; exit 1
fi
# examples/CMakeLists.txt says which it found: this version, in the moved prefix.
grep -qxF -- "-- hashspread $version in $moved/$libdir/cmake/hashspread" "$work/example.log" ||
  { cat "$work/example.log"; echo "find_package did not take hashspread $version from $moved"; exit 1; }
consumers_print find_package "$work/example build/counts_of_my_hash" "$work/example build/records_of_my_hash"
echo "-- the examples build with find_package against the prefix moved to '$moved'"

if [[ -n $pkg_config ]]; then
  [[ $(PKG_CONFIG_PATH="$moved/$libdir/pkgconfig" "$pkg_config" --modversion hashspread) == "$version" ]] ||
    { echo "hashspread.pc does not name version $version"; exit 1; }
  # pkg-config writes the blank of the prefix as "\ ": the shell reads its words with eval.
  flags=$(PKG_CONFIG_PATH="$moved/$libdir/pkgconfig" "$pkg_config" --cflags --libs hashspread)
  eval "words=($flags)"
  for example in counts_of_my_hash records_of_my_hash; do
    # shellcheck disable=SC2154 # words is set by the eval above
    "$compiler" "${cxxflags[@]}" "$source/examples/$example.cpp" -o "$work/$example" \
      "${words[@]}" "${ldflags[@]}"
  done
  consumers_print pkg-config "$work/counts_of_my_hash" "$work/records_of_my_hash"
  echo "-- the examples build with pkg-config's flags ($flags) against the same prefix"
fi

# The versions find_package takes: a 1.x takes what asks for a 1.y up to it, a range about it,
# and refuses 2.0 and what is newer; a ~dev build, which precedes its release, is no match
# for an ask of that release's numbers or more. The other kind of build is this prefix with
# the version files library/hashspread-version.cmake writes for that version.
numbers=${version%%[!0-9.]*}
IFS=. read -r major minor _ <<<"$numbers"
if [[ $version == "$numbers" ]]; then other_version=$numbers~dev; else other_version=$numbers; fi
other="$work/other prefix"
cp -R "$moved" "$other"
"$cmake" -DFOLDER="$other/$libdir/cmake/hashspread" -DVERSION="$other_version" \
  -P "$source/library/hashspread-version.cmake"
mkdir "$work/asks"
cat >"$work/asks/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(asks CXX)
find_package(hashspread ${ASK} CONFIG PATHS "${PACKAGE_FOLDER}" NO_DEFAULT_PATH)
if(hashspread_FOUND)
  file(WRITE "${CMAKE_BINARY_DIR}/found" "${hashspread_VERSION}")
endif()
EOF
# ANSWER-BETWEEN-RELEASES ANSWER-OF-A-RELEASE ASK (the words after find_package(hashspread).
# A ~dev build holds its release's calls: a range that ends below that release refuses both.
asks=$(cat <<EOF
found   found   1.3
found   found   1.0
found   found   1.3...$major.$((minor + 1))
found   found   1.0...<2.0
refused refused $major.$((minor - 1))...<$major.$minor
refused found   $major.$minor
refused found   $numbers EXACT
refused found   $major.$minor...<2.0
refused refused 1.3 EXACT
refused refused $major.$((minor + 1))
refused refused 1.99
refused refused 2.0
refused refused 0.9
EOF
)
# check_asks PREFIX VERSION: each ask as the table has it for such a version.
check_asks() {
  local column=1 between answer ours ask found
  [[ $2 == "${2%%[!0-9.]*}" ]] && column=2
  rm -rf "$work/asks build"
  while read -r between answer ask; do
    ((column == 1)) || between=$answer
    rm -f "$work/asks build/found"
    # The package's folder itself: where a compiler's library folder (lib/<triplet>) is searched
    # for depends on the compiler, whose flags are the examples'.
    env -u DESTDIR "$cmake" -S "$work/asks" -B "$work/asks build" -U hashspread_DIR \
      -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="${EXAMPLE_CXXFLAGS:-}" \
      -DCMAKE_EXE_LINKER_FLAGS="${EXAMPLE_LDFLAGS:-}" -DPACKAGE_FOLDER="$1/$libdir/cmake/hashspread" "-DASK=${ask// /;}" >"$work/asks.log" 2>&1 ||
      { cat "$work/asks.log"; exit 1; }
    found=refused ours=
    [[ ! -f $work/asks\ build/found ]] || { found=found; ours=$(<"$work/asks build/found"); }
    [[ $found == "$between" ]] ||
      { cat "$work/asks.log"; echo "find_package(hashspread $ask) $found hashspread $2"; exit 1; }
    [[ $found == refused || $ours == "$2" ]] ||
      { echo "find_package(hashspread $ask) found hashspread $2 as $ours"; exit 1; }
  done <<<"$asks"
  echo "-- find_package takes and refuses hashspread $2 as it should (1.3 taken, 2.0 refused)"
}
check_asks "$moved" "$version"
check_asks "$other" "$other_version"
echo "the install holds the program, which writes the known answer, the commands, their pages and the library, whose prefix moves, whose package takes a 1.3 caller, and which the examples build against"
