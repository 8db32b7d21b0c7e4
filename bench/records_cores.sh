#!/usr/bin/env bash
# hashspread-records over the whole period, 2^32 draws, of one hash on one core and on several
# (taskset, the first cores this process may use), three runs each: the median times, the
# speed-up, and a check that both print the same records.
# Usage: bench/records_cores.sh [build] [cores] [hash options...]
#   (defaults: build, 8, --multiplier 2654435769 --addend 0 --buckets 4093)
set -euo pipefail
# The helpers the two record benchmarks share, found beside this script wherever it is run from.
here=.
[[ ${BASH_SOURCE[0]} != */* ]] || here=${BASH_SOURCE[0]%/*}
# shellcheck source-path=SCRIPTDIR source=records_common.sh
source "$here/records_common.sh"
records_setup "${1:-build}" "${2:-8}"
shift $(($# < 2 ? $# : 2))
options=("$@")
((${#options[@]})) || options=(--multiplier 2654435769 --addend 0 --buckets 4093)

median() { sort -n | sed -n 2p; }
time_on() {  # seconds of each of three runs on the cores $1, the records into $2
  local start end
  for _ in 1 2 3; do
    start=$EPOCHREALTIME
    taskset -c "$1" "$program" "${options[@]}" 4294967296 >"$2"
    end=$EPOCHREALTIME
    echo "$(((10#${end/./} - 10#${start/./}) / 1000))"
  done
}
one=$(time_on "${cpus[0]}" "$work/one.records" | median)
many=$(time_on "$several" "$work/many.records" | median)
check_same_records "$work/one.records" "$work/many.records"
echo "hashspread-records ${options[*]} over 2^32 draws, $(record_count "$work/one.records") records:"
printf '  1 core    %8d ms\n' "$one"
printf '  %-2d cores  %8d ms   (cores %s)\n' "$cores" "$many" "$several"
awk -v a="$one" -v b="$many" -v c="$cores" 'BEGIN { printf "  speed-up on %d cores: %.1fx (medians of 3)\n", c, a / b }'
