#!/usr/bin/env bash
# hashspread-check without operands checks its default range: 0 … 2147483648 for the program's
# tally, 0 … 4294967296 with any hash option, the whole period of a 32-bit word and as much in a
# 64-bit one; hashspread-records without LAST walks as far, 2147483648 draws or 4294967296. Whole,
# those runs take up to hours, so each is started on a terminal (script(1)) and stopped once its
# progress line has named the total it goes to.
# Usage: check_default_range_test.sh HASHSPREAD_CHECK [HASHSPREAD_RECORDS]
set -euo pipefail
check_program=$1
records_program=${2:-}
work=$(mktemp -d)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
hang_guard=600  # seconds: the first progress line comes after one
failures=0

# Starts PROGRAM on a terminal, waits for a progress line, TEXT on it, and stops it.
expect_total() {
  local program=$1 text=$2
  shift 2
  local screen=$work/screen
  : >"$screen"
  script -qfec "$(printf '%q ' "$program" "$@")" "$screen" </dev/null >/dev/null 2>&1 &
  pid=$!
  local waited=0
  until grep -qE '(checked|made) [0-9]+ of [0-9]+ (n|draws) \(' "$screen"; do
    if ((waited >= hang_guard * 10)) || ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  if ! grep -qF -- "$text" "$screen"; then
    echo "${program##*/} $*: no progress line with '$text':"
    cat -v "$screen"
    failures=$((failures + 1))
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

expect_total "$check_program" " of 2147483649 n ("
expect_total "$check_program" " of 4294967297 n (" --buckets 10
expect_total "$check_program" " of 4294967297 n (" --multiplier 52223
expect_total "$check_program" " of 4294967297 n (" --word 64
if [[ -n $records_program ]]; then
  expect_total "$records_program" " of 2147483648 draws ("
  expect_total "$records_program" " of 4294967296 draws (" --buckets 10
  expect_total "$records_program" " of 4294967296 draws (" --word 64
fi
((failures == 0)) || exit 1
echo "hashspread-check checks 0 to 2147483648 for the program's tally, to 4294967296 with an option;" \
  "hashspread-records walks as far${records_program:+, as its progress shows}"
