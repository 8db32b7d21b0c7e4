#!/usr/bin/env bash
# exhaustive_check where the tally is wrong: a build of the tool whose tally is one count off
# from n = 1000 on must find it right below 1000, report the first ten n that differ, in order,
# and end with 1; and a result it cannot write ends with 1 and a message, whether the tallies
# matched or not.
# Usage: exhaustive_check_mismatch_test.sh [EMULATOR ...] EXHAUSTIVE_CHECK_OF_A_WRONG_TALLY
set -euo pipefail
program=("$@")
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

# Runs the tool on FIRST LAST; sets status, and out to its standard output without CRs (Windows).
run() {
  status=0
  out=$("${program[@]}" "$@" 2>"$work/err") || status=$?
  out=${out//$'\r'/}
}

run 0 999
[[ $status == 0 && $out == *": every tally matched the draw-by-draw reference" ]] ||
  fail "0 999: status $status, expected 0 with every tally matched: $out"

run 0 3000
expected='^checked 3001 n from 0 to 3000 on [0-9]+ threads in [0-9]+ s: 2001 differed from the draw-by-draw reference, first at n = 1000 1001 1002 1003 1004 1005 1006 1007 1008 1009$'
[[ $status == 1 && $out =~ $expected ]] ||
  fail "0 3000: status $status, expected 1 with the first ten n from 1000 on: $out"
[[ ! -s $work/err ]] || fail "0 3000: wrote to standard error: $(cat "$work/err")"

for range in "0 999" "0 3000"; do
  status=0
  # shellcheck disable=SC2086  # the range is two words on purpose
  "${program[@]}" $range >/dev/full 2>"$work/err" || status=$?
  if ((status != 1)) || ! grep -q "cannot write standard output" "$work/err"; then
    fail "$range >/dev/full: status $status, expected 1 with a message: $(cat "$work/err")"
  fi
done

((failures == 0)) || exit 1
echo "exhaustive_check reports a wrong tally from its first n on, and a lost result, with status 1"
