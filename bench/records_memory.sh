#!/usr/bin/env bash
# The peak memory of hashspread-records on one core and on several (taskset, the first cores
# this process may use), measured by GNU time as the largest resident set: a walk with a record
# at every second draw, whose records the threads that walk ahead must keep until they are
# printed. Also checks that both print the same records.
# Usage: bench/records_memory.sh [build] [cores] [LAST] [hash options...]
#   (defaults: build, 8, 268435456, --multiplier 2654435768 --addend 0 --buckets 16)
set -euo pipefail
build=${1:-build}
cores=${2:-8}
last=${3:-268435456}
shift $(($# < 3 ? $# : 3))
options=("$@")
((${#options[@]})) || options=(--multiplier 2654435768 --addend 0 --buckets 16)
program=$build/tools/hashspread-records
[[ -x $program ]] || { echo "no $program: build first (cmake --build $build)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "no GNU time: apt-get install time" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cores this process may use, one a line.
IFS=, read -ra allowed <<<"$(taskset -pc $$ | sed 's/.*: //')"
for part in "${allowed[@]}"; do
  for ((cpu = ${part%-*}; cpu <= ${part#*-}; cpu++)); do echo "$cpu"; done
done >"$work/cpus"
mapfile -t cpus <"$work/cpus"
((${#cpus[@]} >= cores)) || cores=${#cpus[@]}
several=$(printf '%s\n' "${cpus[@]:0:cores}" | paste -s -d ,)

peak_on() {  # the peak resident set in KiB of a run on the cores $1, its table into $2
  /usr/bin/time -f %M -o "$work/peak" taskset -c "$1" "$program" "${options[@]}" "$last" >"$2"
  cat "$work/peak"
}
one=$(peak_on "${cpus[0]}" "$work/one.records")
many=$(peak_on "$several" "$work/many.records")
cmp -s "$work/one.records" "$work/many.records" ||
  { echo "other records on $cores cores than on one"; exit 1; }
echo "hashspread-records ${options[*]} $last, $(($(wc -l <"$work/one.records") - 1)) records:"
printf '  1 core    peak %8d KiB\n' "$one"
printf '  %-2d cores  peak %8d KiB   (cores %s)\n' "$cores" "$many" "$several"
awk -v a="$one" -v b="$many" -v c="$cores" \
  'BEGIN { printf "  on %d cores %.1f times the memory of one core, %.1f MiB\n", c, b / a, b / 1024 }'
