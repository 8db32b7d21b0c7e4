#!/bin/bash
# Usage: bench/records_against.sh OLD NEW [LAST]
# Runs two builds of hashspread-records over the same hashes to LAST draws (default 2^30) and
# says for each whether their tables are the same bytes, with the seconds each took: the check
# that a faster records walk still prints what an earlier release printed. A shell loop and cmp,
# since the question is only "same bytes or not" for two programs given as paths.
# The hashes: the library test's records table, then others in both words and both maps, with
# B = 1, 2, 3, 10, 1000, 65536 and K = 0, 1, 4, 10, 16, and A = 0, 1, 2^w − 1, golden, even and
# the program's 52223 (C = 94399). Status 1 if any table differs.
set -o errexit -o nounset -o pipefail

old=$1
new=$2
last=${3:-1073741824}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

hashes=(
  # The library test's table of records hashes.
  "--multiplier 52223 --addend 94399 --buckets 10"
  "--multiplier 2654435769 --addend 7 --buckets 16"
  "--multiplier 2654435768 --addend 0 --buckets 16"
  "--multiplier 0 --addend 5 --buckets 2"
  "--multiplier 2654435761 --addend 3 --buckets 1000"
  "--multiplier 12345 --addend 0 --buckets 1"
  "--multiplier 4294967295 --addend 1 --buckets 65536"
  "--multiplier 52222 --addend 94399 --buckets 3"
  "--multiplier 2654435769 --addend 1 --buckets 9"
  "--multiplier 2654435769 --addend 1 --buckets 11"
  "--multiplier 2654435769 --addend 0 --top-bits 4"
  "--multiplier 2654435768 --addend 7 --top-bits 10"
  "--word 64 --multiplier 11400714819323198485 --addend 0 --top-bits 10"
  "--word 64 --multiplier 18446744073709551615 --addend 3 --top-bits 1"
  "--word 64 --multiplier 11400714819323198485 --addend 1 --buckets 10"
  "--word 64 --multiplier 11400714819323198484 --addend 18446744073709551615 --buckets 1000"
  # Twenty more.
  ""
  "--word 64 --multiplier 52223 --addend 94399 --buckets 10"
  "--multiplier 0 --addend 17 --buckets 1000"
  "--word 64 --multiplier 0 --addend 5 --top-bits 4"
  "--multiplier 1 --addend 0 --buckets 3"
  "--multiplier 4294967295 --addend 1 --buckets 2"
  "--word 64 --multiplier 18446744073709551615 --addend 0 --buckets 65536"
  "--multiplier 2654435769 --addend 0 --top-bits 16"
  "--word 64 --multiplier 11400714819323198485 --addend 0 --top-bits 16"
  "--multiplier 2654435768 --addend 0 --buckets 1000"
  "--multiplier 2654435769 --addend 0 --top-bits 0"
  "--word 64 --multiplier 12345 --addend 0 --top-bits 0"
  "--multiplier 2654435769 --addend 0 --buckets 1"
  "--multiplier 2654435769 --addend 5 --top-bits 10"
  "--word 64 --multiplier 11400714819323198484 --addend 18446744073709551615 --top-bits 10"
  "--multiplier 52223 --addend 94399 --top-bits 1"
  "--word 64 --multiplier 1 --addend 0 --buckets 65536"
  "--multiplier 2654435769 --addend 0 --buckets 65536"
  "--word 64 --multiplier 2 --addend 0 --buckets 1000"
  "--multiplier 65537 --addend 0 --buckets 65536"
)

# Seconds, to the hundredth, that a command took; the SHA-256 and the size of its output in the
# file named first (a table of 2^30 draws may hold 2^30 rows: too many to keep twice).
timed() {
  local into=$1
  shift
  local start end
  start=$(date +%s%N)
  "$@" | tee >(sha256sum >"$into.sum") | wc -c >"$into.bytes"
  end=$(date +%s%N)
  printf '%d.%02d' $(((end - start) / 1000000000)) $(((end - start) / 10000000 % 100))
}

# The hash of an output once its process substitution has written it (within a minute).
sum_of() {
  local file=$1 tries=0
  until [[ -s $file ]] || ((++tries > 600)); do
    sleep 0.1
  done
  cat -- "$file"
}

status=0
printf 'same\told s\tnew s\tbytes\thash (LAST = %s)\n' "$last"
for hash in "${hashes[@]}"; do
  read -r -a options <<<"$hash"
  rm -f -- "$work/old.sum" "$work/new.sum"
  old_seconds=$(timed "$work/old" "$old" "${options[@]}" "$last")
  new_seconds=$(timed "$work/new" "$new" "${options[@]}" "$last")
  old_sum=$(sum_of "$work/old.sum")
  new_sum=$(sum_of "$work/new.sum")
  # No hash at all is no sign of the same output.
  if [[ -n $old_sum && $old_sum == "$new_sum" ]] &&
    cmp -s -- "$work/old.bytes" "$work/new.bytes"; then
    same=yes
  else
    same=NO
    status=1
  fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$same" "$old_seconds" "$new_seconds" "$(<"$work/new.bytes")" \
    "${hash:-(the program hash)}"
done
exit "$status"
