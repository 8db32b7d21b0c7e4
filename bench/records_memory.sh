#!/usr/bin/env bash
# The peak memory of hashspread-records on one core and on several (taskset, the first cores
# this process may use), measured by GNU time as the largest resident set: a walk with a record
# at every second draw, whose records the threads that walk ahead must keep until they are
# printed. Also checks that both print the same records.
# Usage: bench/records_memory.sh [build] [cores] [LAST] [hash options...]
#   (defaults: build, 8, 268435456, --multiplier 2654435768 --addend 0 --buckets 16)
set -euo pipefail
# The helpers the two record benchmarks share, found beside this script wherever it is run from.
here=.
[[ ${BASH_SOURCE[0]} != */* ]] || here=${BASH_SOURCE[0]%/*}
# shellcheck source-path=SCRIPTDIR source=records_common.sh
source "$here/records_common.sh"
records_setup "${1:-build}" "${2:-8}"
[[ -x /usr/bin/time ]] || { echo "no GNU time: apt-get install time" >&2; exit 2; }
last=${3:-268435456}
shift $(($# < 3 ? $# : 3))
options=("$@")
((${#options[@]})) || options=(--multiplier 2654435768 --addend 0 --buckets 16)

peak_on() {  # the peak resident set in KiB of a run on the cores $1, its table into $2
  /usr/bin/time -f %M -o "$work/peak" taskset -c "$1" "$program" "${options[@]}" "$last" >"$2"
  cat "$work/peak"
}
one=$(peak_on "${cpus[0]}" "$work/one.records")
many=$(peak_on "$several" "$work/many.records")
check_same_records "$work/one.records" "$work/many.records"
echo "hashspread-records ${options[*]} $last, $(record_count "$work/one.records") records:"
printf '  1 core    peak %8d KiB\n' "$one"
printf '  %-2d cores  peak %8d KiB   (cores %s)\n' "$cores" "$many" "$several"
awk -v a="$one" -v b="$many" -v c="$cores" \
  'BEGIN { printf "  on %d cores %.1f times the memory of one core, %.1f MiB\n", c, b / a, b / 1024 }'
