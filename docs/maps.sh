#!/usr/bin/env bash
# docs/maps.sh [BUILD]: the table of docs/maps.md, from the build's own commands (BUILD/tools, or
# BUILD itself where it holds them, as a multi-config build's tools/Release does): for four
# 32-bit multipliers (C = 0) and five ways to turn the hash into a bucket (16 buckets by the
# low bits, a window and the top bits; 10 by the remainder and the range), the spread
# after 10^6 draws and after the whole period, 2^32, and the worst spread up to 2^32 with the
# first n that reaches it. Prints a Markdown table.
set -euo pipefail
build=${1:-build}
spread="$build/tools/hashspread-spread"
[[ -x $spread ]] || spread="$build/hashspread-spread"
[[ -x $spread ]] || { echo "maps.sh: no $spread; build first" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT

multipliers=(
  "52223 the program's multiplier"
  "2654435769 golden ratio"
  "2654435768 even, 8 times an odd number"
  "65537 weak high bits, 2^16 + 1"
)
maps=(
  "--buckets 16|h mod 16, the low 4 bits"
  "--window 12:4|window 12:4, bits 12 to 15"
  "--top-bits 4|top 4 bits"
  "--buckets 10|h mod 10"
  "--range 10|range 10, h*10/2^32"
)
printf '%s\n' 1000000 4294967296 >"$scratch/n"
printf '| multiplier | map | spread at 10^6 | spread at 2^32 | worst up to 2^32 | first n of the worst |\n'
printf '|---|---|---|---|---|---|\n'
for entry in "${multipliers[@]}"; do
  a=${entry%% *}
  name=${entry#* }
  for map in "${maps[@]}"; do
    options=${map%%|*}
    label=${map#*|}
    # shellcheck disable=SC2086 # the options are words of their own
    "$spread" --multiplier "$a" --addend 0 $options <"$scratch/n" >"$scratch/spread"
    # shellcheck disable=SC2086
    "$spread" --multiplier "$a" --addend 0 $options --worst <<<4294967296 >"$scratch/worst"
    { read -r _ at_million; read -r _ at_period; } <"$scratch/spread"
    read -r _ worst first <"$scratch/worst"
    printf '| %s (%s) | %s | %s | %s | %s | %s |\n' "$a" "$name" "$label" "$at_million" \
      "$at_period" "$worst" "$first"
  done
done
