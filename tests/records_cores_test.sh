#!/usr/bin/env bash
# hashspread-records on every core the process may use prints the same records as on one core, where
# it walks alone: a walk long enough to be cut into parts (2^28 draws and more), for the
# program's hash and for another. Where only one core is allowed, there is nothing to compare.
# Usage: records_cores_test.sh HASHSPREAD_RECORDS
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

IFS=, read -ra allowed <<<"$(taskset -pc $$ | sed 's/.*: //')"
first=${allowed[0]%-*}
if [[ ${#allowed[@]} == 1 && ${allowed[0]} != *-* ]]; then
  echo "skipped: this process may use one core only"
  exit 0
fi
failures=0
for hash in "" "--multiplier 2654435761 --addend 3 --buckets 1000"; do
  read -r -a options <<<"$hash"
  taskset -c "$first" "$program" "${options[@]}" 300000000 >"$work/one"
  "$program" "${options[@]}" 300000000 >"$work/all"
  if ! cmp -s "$work/one" "$work/all"; then
    name=${hash:-"the program's hash"}
    echo "hashspread-records for $name over 300000000 draws: on one core and on all, other records:"
    diff "$work/one" "$work/all" || true
    failures=$((failures + 1))
  fi
  (($(wc -l <"$work/one") > 5)) || { echo "too few records to compare: $(cat "$work/one")"; failures=$((failures + 1)); }
done
((failures == 0)) || exit 1
echo "hashspread-records prints the same records on one core and on all"
