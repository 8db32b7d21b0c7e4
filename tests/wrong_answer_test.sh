#!/usr/bin/env bash
# A proof tool where what it checks is wrong: a build of hashspread-check whose tally and worst
# spread, or of count_text_check whose count text, is wrong from n = 1000 on must find everything
# right below 1000, report the first ten n that differ, in order, and end with 1; and a result it
# cannot write ends with 1 and a message, whether all matched or not.
# Usage: wrong_answer_test.sh tally|text [EMULATOR ...] PROGRAM
set -euo pipefail
kind=$1
shift
program=("$@")
first_ten='1000 1001 1002 1003 1004 1005 1006 1007 1008 1009'
case $kind in
  tally)
    matched=': every tally matched the draw-by-draw reference'
    differed="^checked 3001 n from 0 to 3000 on [0-9]+ threads in [0-9]+ s: 2001 differed from the draw-by-draw reference, first at n = $first_ten\$"
    one_differed="^checked 1001 n from 0 to 1000 on [0-9]+ threads in [0-9]+ s: 1 differed from the draw-by-draw reference, first at n = 1000\$"
    ;;
  text)
    matched=': every one written as std::to_chars writes it'
    differed="^checked 3001 numbers from 0 to 3000 on [0-9]+ threads in [0-9]+ s: 2001 written otherwise than by std::to_chars, first at $first_ten\$"
    one_differed="^checked 1001 numbers from 0 to 1000 on [0-9]+ threads in [0-9]+ s: 1 written otherwise than by std::to_chars, first at 1000\$"
    ;;
  *) echo "usage: wrong_answer_test.sh tally|text [EMULATOR ...] PROGRAM" >&2; exit 2 ;;
esac
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

# Runs the tool on FIRST LAST; sets status, and out to its standard output without CRs (Windows)
# and without the line end that must close it.
run() {
  status=0
  "${program[@]}" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(<"$work/out")
  out=${out//$'\r'/}
  [[ $(tail -c 1 "$work/out" | od -An -c) == *'\n' ]] || fail "$*: the result does not end with a line end"
}

run 0 999
[[ $status == 0 && $out == "checked 1000 "*"$matched" ]] ||
  fail "0 999: status $status, expected 0 with '$matched': $out"

# One n wrong, the last of the range, is as wrong as many.
run 0 1000
[[ $status == 1 && $out =~ $one_differed ]] ||
  fail "0 1000: status $status, expected 1 with n = 1000 alone: $out"

run 0 3000
[[ $status == 1 && $out =~ $differed ]] ||
  fail "0 3000: status $status, expected 1 with the first ten n from 1000 on: $out"
[[ ! -s $work/err ]] || fail "0 3000: wrote to standard error: $(cat "$work/err")"

# With any hash option, even the program's hash, the closed form is checked, not the tally.
if [[ $kind == tally ]]; then
  run --buckets 10 0 3000
  [[ $status == 0 && $out == "checked 3001 "*"$matched" ]] ||
    fail "--buckets 10 0 3000: status $status, expected 0 with '$matched': $out"
fi

# --worst checks the library's worst spread, which this build gets wrong from n = 1000 on: at odd
# n the spread, at even n the first n that reaches it, so both are compared. For the program's
# hash, and for another in the 64-bit word, past the n where the library leaves its walk for its
# tables (3712 at 10 buckets, 8704 at 16).
if [[ $kind == tally ]]; then
  worst_matched=': every worst spread matched the draw-by-draw reference'
  run --worst 0 999
  [[ $status == 0 && $out == "checked 1000 "*"$worst_matched" ]] ||
    fail "--worst 0 999: status $status, expected 0 with '$worst_matched': $out"
  run --worst 0 1000
  [[ $status == 1 && $out =~ $one_differed ]] ||
    fail "--worst 0 1000: status $status, expected 1 with n = 1000 alone: $out"
  run --worst 0 3000
  [[ $status == 1 && $out =~ $differed ]] ||
    fail "--worst 0 3000: status $status, expected 1 with the first ten n from 1000 on: $out"
  run --worst --word 64 --multiplier 11400714819323198485 --addend 0 --top-bits 4 9990 10001
  past_tables="^checked 12 n from 9990 to 10001 on [0-9]+ threads in [0-9]+ s: 12 differed from the draw-by-draw reference, first at n = 9990 9991 9992 9993 9994 9995 9996 9997 9998 9999\$"
  [[ $status == 1 && $out =~ $past_tables ]] ||
    fail "--worst --top-bits 4 9990 10001: status $status, expected 1 with every n: $out"
  run --worst 999 1001
  two_differed="^checked 3 n from 999 to 1001 on [0-9]+ threads in [0-9]+ s: 2 differed from the draw-by-draw reference, first at n = 1000 1001\$"
  [[ $status == 1 && $out =~ $two_differed ]] ||
    fail "--worst 999 1001: status $status, expected 1 with n = 1000 and 1001: $out"
fi

# Up to 2^31 itself the program's own tally is the one checked, not the closed form that answers
# past it: the wrong one is found at the range's last n too. The walk to 2^31 takes seconds
# natively, minutes under an emulator, where the native run has said it already.
if [[ $kind == tally && ${#program[@]} == 1 ]]; then
  run 2147483640 2147483648
  ending="^checked 9 n from 2147483640 to 2147483648 on [0-9]+ threads in [0-9]+ s: 9 differed from the draw-by-draw reference, first at n = 2147483640 "
  [[ $status == 1 && $out =~ $ending ]] ||
    fail "2147483640 2147483648: status $status, expected 1 with every n differing: $out"
fi

# Over more than one of count_text_check's blocks of 2^20 numbers, the second holding the last
# five alone, which its thread checks long before the first block's is done: every number once,
# and the first ten that differ whichever thread found them.
if [[ $kind == text ]]; then
  run 0 1048580
  spanning="^checked 1048581 numbers from 0 to 1048580 on [0-9]+ threads in [0-9]+ s: 1047581 written otherwise than by std::to_chars, first at $first_ten\$"
  [[ $status == 1 && $out =~ $spanning ]] ||
    fail "0 1048580: status $status, expected 1 with the first ten n from 1000 on: $out"
  run 1000 3146730
  spanning="^checked 3145731 numbers from 1000 to 3146730 on [0-9]+ threads in [0-9]+ s: 3145731 written otherwise than by std::to_chars, first at $first_ten\$"
  [[ $status == 1 && $out =~ $spanning ]] ||
    fail "1000 3146730: status $status, expected 1 with the first ten n from 1000 on: $out"
fi

ranges=("0 999" "0 3000")
if [[ $kind == tally ]]; then ranges+=("--worst 0 999" "--worst 0 3000"); fi
for range in "${ranges[@]}"; do
  status=0
  # shellcheck disable=SC2086  # the range is two words on purpose
  "${program[@]}" $range >/dev/full 2>"$work/err" || status=$?
  if ((status != 1)) || ! grep -q "cannot write standard output" "$work/err"; then
    fail "$range >/dev/full: status $status, expected 1 with a message: $(cat "$work/err")"
  fi
done

((failures == 0)) || exit 1
echo "${program[-1]##*/} reports what is wrong from its first n on, and a lost result, with status 1"
