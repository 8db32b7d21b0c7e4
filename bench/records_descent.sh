#!/usr/bin/env bash
# bench/records_descent.sh [BUILD [CORES [LAST]]]: the records of a table of hashes up to LAST
# (default 2^32) by the descent and by the walk on one core (core 0) and on CORES (default 8;
# cores 0 to CORES - 1), and by the way for_each_record chooses, on one core and on CORES, each
# once in a fresh process of bench/records_ways. Prints the seconds of each (of the call, timed
# inside the process), the walk's on one core over the descent's, and
# whether the descent's table is the walk's byte for byte (SHA-256 of each). Hashes whose
# spread grows at almost every draw run to LAST / 32 (their tables are that many lines). Then the
# 64-bit ones up to 2^64 - 1, by the descent and the chosen way alone.
set -euo pipefail

build=${1:-build}
cores=${2:-8}
last=${3:-4294967296}
ways="$build/bench/records_ways"
[[ -x $ways ]] || { echo "records_ways: not built in $build/bench" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
many=$(seq -s, 0 $((cores - 1)))

# WORD A C MAP SIZE MODULUS (0 for 2^WORD), and "thick" where the records come at almost every
# draw. MAP is remainder, top-bits, range or window:S.
hashes=(
  "32 52223 94399 remainder 10 0"
  "32 2654435769 0 remainder 10 0"
  "32 2654435769 0 remainder 3 0"
  "32 2654435769 0 remainder 7 0"
  "32 2654435769 12345 remainder 64 0"
  "32 2654435769 0 remainder 100 0"
  "32 2654435768 5 remainder 10 0 thick"
  "32 65537 0 top-bits 4 0"
  "32 2654435769 0 top-bits 4 0"
  "32 2654435769 0 top-bits 6 0"
  "32 305419897 0 top-bits 6 0"
  "32 1025 7 remainder 10 0"
  "32 4294967295 0 remainder 7 0"
  "32 1 0 remainder 10 0"
  "64 11400714819323198485 0 remainder 10 0"
  "64 11400714819323198485 0 top-bits 4 0"
  "64 11400714819323198485 0 remainder 16 0"
  "64 11400714819323198485 0 top-bits 8 0"
  "64 52223 94399 remainder 10 0"
  "64 4294967297 0 remainder 10 0"
  "64 11400714819323198484 7 remainder 10 0 thick"
  "64 3 0 remainder 10 0"
  "32 0 5 remainder 10 0 thick"
  "32 2147483648 1 remainder 10 0 thick"
  "64 1 0 top-bits 4 0 thick"
  # The range, a window and a modulus.
  "32 2654435769 0 range 10 0"
  "64 11400714819323198485 0 range 10 0"
  "32 52223 94399 range 1000 0"
  "32 2654435769 0 window:8 4 0"
  "64 11400714819323198485 7 window:20 6 0"
  "32 2654435769 0 remainder 10 4294967291"
  "32 1234 89 remainder 7 10007"
  "64 2177342782468422681 0 remainder 10 2305843009213693951"
  "64 2177342782468422681 0 range 10 2305843009213693951"
  "64 11400714819323198485 5 range 16 18446744073709551557"
)

# seconds CORES WAY HASH... LAST: runs one way, keeps its table's sum in $scratch/sum and its
# seconds and way taken in $scratch/time.
run() {
  local on=$1 way=$2 threads=$3
  shift 3
  taskset -c "$on" "$ways" "$way" "$threads" "$@" >"$scratch/table" 2>"$scratch/time"
  sha256sum <"$scratch/table" >"$scratch/sum"
  cut -f1,2 "$scratch/time" >"$scratch/way"
}

# The hash as the tables name it: its words, and its modulus where it has one.
hash_named() {
  if [[ $modulus == 0 ]]; then
    echo "${hash[*]}"
  else
    echo "${hash[*]} mod $modulus"
  fi
}

printf 'hash\tlast\trecords\tdescent s\twalk 1 s\twalk %s s\twalk 1 / descent\tchosen 1 s\tchosen %s s\tway on %s\tsame table\n' \
  "$cores" "$cores" "$cores"
for entry in "${hashes[@]}"; do
  read -r word a c map size modulus thick <<<"$entry"
  upto=$last
  [[ -n ${thick:-} ]] && upto=$((last / 32))
  hash=("$word" "$a" "$c" "$map" "$size")
  named=$(hash_named)
  run 0 descent 1 "${hash[@]}" "$upto" "$modulus"
  descent_sum=$(cat "$scratch/sum")
  descent_s=$(cut -f2 "$scratch/way")
  records=$(($(wc -l <"$scratch/table") - 1))
  run 0 walk 1 "${hash[@]}" "$upto" "$modulus"
  walk_sum=$(cat "$scratch/sum")
  walk_s=$(cut -f2 "$scratch/way")
  run "$many" walk "$cores" "${hash[@]}" "$upto" "$modulus"
  walk_many_s=$(cut -f2 "$scratch/way")
  run 0 chosen 1 "${hash[@]}" "$upto" "$modulus"
  chosen_s=$(cut -f2 "$scratch/way")
  [[ $(cat "$scratch/sum") == "$walk_sum" ]] || { echo "chosen table differs: $entry" >&2; exit 1; }
  run "$many" chosen "$cores" "${hash[@]}" "$upto" "$modulus"
  chosen_many_s=$(cut -f2 "$scratch/way")
  chosen_way=$(cut -f1 "$scratch/way")
  [[ $(cat "$scratch/sum") == "$walk_sum" ]] || { echo "chosen table differs: $entry" >&2; exit 1; }
  same=no
  [[ $descent_sum == "$walk_sum" ]] && same=yes
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$named" "$upto" "$records" \
    "$descent_s" "$walk_s" "$walk_many_s" \
    "$(awk -v w="$walk_s" -v d="$descent_s" 'BEGIN { printf "%.0f", w / d }')" \
    "$chosen_s" "$chosen_many_s" "$chosen_way" "$same"
done

# Up to 2^64 - 1 the walk would take centuries: the descent and the chosen way alone.
echo
printf 'hash\tlast\trecords\tdescent s\tchosen 1 s\n'
for entry in "${hashes[@]}"; do
  read -r word a c map size modulus thick <<<"$entry"
  [[ $word == 64 && -z ${thick:-} ]] || continue
  hash=("$word" "$a" "$c" "$map" "$size")
  named=$(hash_named)
  run 0 descent 1 "${hash[@]}" 18446744073709551615 "$modulus"
  descent_s=$(cut -f2 "$scratch/way")
  records=$(($(wc -l <"$scratch/table") - 1))
  descent_sum=$(cat "$scratch/sum")
  run 0 chosen 1 "${hash[@]}" 18446744073709551615 "$modulus"
  [[ $(cat "$scratch/sum") == "$descent_sum" ]] || { echo "chosen table differs: $entry" >&2; exit 1; }
  printf '%s\t%s\t%s\t%s\t%s\n' "$named" 18446744073709551615 "$records" "$descent_s" \
    "$(cut -f2 "$scratch/way")"
done
