#!/usr/bin/env bash
# `cmake --install` into a prefix with a blank in its path puts in place the program, the four
# commands, their manual pages and the library (headers, libhashspread.a, its CMake package and
# hashspread.pc), and nothing else; the installed program writes the known answer to 25, the
# installed commands answer --version, and the consumer in examples/ builds against the installed
# library, with find_package and with pkg-config, and prints the counts hashspread-counts gives.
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
  printf 'include/hashspread/%s\n' linear_hash.hpp records.hpp walk.hpp
  printf "$libdir/cmake/hashspread/%s\n" hashspread-config-version.cmake hashspread-config.cmake \
    hashspread-targets.cmake "hashspread-targets-$(tr '[:upper:]' '[:lower:]' <<<"$config").cmake"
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
# The path of the build is none of the library's CMake package's or hashspread.pc's business:
# they move with the prefix. (A program's debugging information may name it.)
if grep -rlF "$build" "$prefix/$libdir/cmake" "$prefix/$libdir/pkgconfig"; then
  echo "the files above name the build folder $build"; exit 1
fi

# What the consumer must print: hashspread-counts' row for its hash, and the spread.
expected=$(printf '1000000\n' | "$prefix/bin/hashspread-counts" --multiplier 2654435769 --addend 0 --buckets 1000)
spread=$(printf '1000000\n' | "$prefix/bin/hashspread-spread" --multiplier 2654435769 --addend 0 --buckets 1000)
expected+=$'\n'"spread ${spread#*$'\t'}"
# The build's compiler and flags, where the test is given them (CXX, EXAMPLE_CXXFLAGS and
# EXAMPLE_LDFLAGS): a library built with libc++ or the sanitizers needs them in its user too.
compiler=${CXX:-c++}
# The flags are split into words as a shell would, quotes and all, as CMake's compile lines do.
eval "cxxflags=(${EXAMPLE_CXXFLAGS:-})"
eval "ldflags=(${EXAMPLE_LDFLAGS:-})"
if ! env -u DESTDIR "$cmake" -S "$source/examples" -B "$work/example build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_CXX_FLAGS="${EXAMPLE_CXXFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${EXAMPLE_LDFLAGS:-}" \
  >"$work/example.log" 2>&1 || ! "$cmake" --build "$work/example build" >>"$work/example.log" 2>&1; then
  cat "$work/example.log"; echo "the example does not build with find_package"; exit 1
fi
[[ $("$work/example build/counts_of_my_hash") == "$expected" ]] ||
  { echo "the example built with find_package prints other counts than hashspread-counts"; exit 1; }
# find_package(hashspread 1.4) refuses another minor version.
sed 's/find_package(hashspread 1.4 /find_package(hashspread 1.99 /' "$source/examples/CMakeLists.txt" \
  >"$work/CMakeLists.txt"
cp "$source/examples/counts_of_my_hash.cpp" "$work/"
if "$cmake" -S "$work" -B "$work/other version" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
  echo "find_package(hashspread 1.99) took version $version"; exit 1
fi
echo "-- the example builds with find_package against the prefix '$prefix'"

if [[ -n $pkg_config ]]; then
  # pkg-config writes the blank of the prefix as "\ ": the shell reads its words with eval.
  flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" "$pkg_config" --cflags --libs hashspread)
  eval "words=($flags)"
  # shellcheck disable=SC2154 # words is set by the eval above
  "$compiler" "${cxxflags[@]}" "$source/examples/counts_of_my_hash.cpp" -o "$work/by-pkg-config" \
    "${words[@]}" "${ldflags[@]}"
  [[ $("$work/by-pkg-config") == "$expected" ]] ||
    { echo "the example built with pkg-config prints other counts than hashspread-counts"; exit 1; }
  [[ $(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" "$pkg_config" --modversion hashspread) == "$version" ]] ||
    { echo "hashspread.pc does not name version $version"; exit 1; }
  echo "-- the example builds with pkg-config against the same prefix"
fi
echo "the install holds the program, which writes the known answer, the commands, their pages and the library, which the example builds against"
