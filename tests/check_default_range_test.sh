#!/usr/bin/env bash
# hashspread-check without operands checks its default range: 0 … 2147483648 for the program's
# tally, 0 … 4294967296, the whole period, with any hash option. Whole, those runs take minutes
# to hours, so each is started on a terminal (script(1)) and stopped once its progress line has
# named the total it checks.
# Usage: check_default_range_test.sh HASHSPREAD_CHECK
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
hang_guard=600  # seconds: the first progress line comes after one
failures=0

# Starts the command on a terminal, waits for TEXT on it, and stops it.
expect_total() {
  local text=$1
  shift
  local screen=$work/screen
  : >"$screen"
  script -qfec "$(printf '%q ' "$program" "$@")" "$screen" </dev/null >/dev/null 2>&1 &
  pid=$!
  local waited=0
  until grep -qE 'checked [0-9]+ of [0-9]+ n \(' "$screen"; do
    if ((waited >= hang_guard * 10)) || ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  if ! grep -qF -- "$text" "$screen"; then
    echo "hashspread-check $*: no progress line with '$text':"
    cat -v "$screen"
    failures=$((failures + 1))
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

expect_total " of 2147483649 n ("
expect_total " of 4294967297 n (" --buckets 10
expect_total " of 4294967297 n (" --multiplier 52223
((failures == 0)) || exit 1
echo "hashspread-check checks 0 to 2147483648 for the program's tally, the whole period with an option"
