#!/usr/bin/env bash
# The arguments of the tools that check a range of n, hashspread-check and count_text_check:
# each row is the arguments, the status and a text that must appear (on standard error for
# status 2, on standard output otherwise).
# Usage: range_tool_arguments_test.sh hashspread-check|count_text_check [EMULATOR ...] PROGRAM
# (HASHSPREAD_VERSION in the environment: what --version must print after the tool's name)
set -euo pipefail
tool=$1
shift
program=("$@")
case $tool in
  hashspread-check) unit=n matched="every tally matched" largest=4294967296 ;;
  count_text_check) unit=numbers matched="every one written as std::to_chars writes it" largest=2147483648 ;;
  *) echo "usage: range_tool_arguments_test.sh hashspread-check|count_text_check [EMULATOR ...] PROGRAM" >&2; exit 2 ;;
esac
failures=0

check() {
  local expected_status=$1 expected_text=$2; shift 2
  local out err status=0
  out=$("${program[@]}" "$@" 2>"$work/err") || status=$?
  err=$(cat "$work/err")
  local where=$out
  if ((expected_status == 2)); then
    where=$err
    [[ -z $out ]] || { echo "$tool $*: wrote to standard output: $out"; failures=$((failures + 1)); }
  else
    [[ -z $err ]] || { echo "$tool $*: wrote to standard error: $err"; failures=$((failures + 1)); }
  fi
  if ((status != expected_status)) || [[ $where != *"$expected_text"* ]]; then
    echo "$tool $*: status $status, expected $expected_status with '$expected_text'"
    echo "  stdout: $out"; echo "  stderr: $err"
    failures=$((failures + 1))
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM

check 2 "FIRST is not a whole number: x" x 5
check 2 "LAST is not a whole number: 5y" 0 5y
check 2 "FIRST is not a whole number: -1" -1 5
check 2 "FIRST is not a whole number: +1" +1 5
check 2 "FIRST is not a whole number: " "" 5
check 2 "FIRST is above LAST" 10 5
check 2 "FIRST is above LAST" 6 5
check 2 "LAST is above $largest: $((largest + 1))" 0 $((largest + 1))
check 2 "LAST is above $largest: 99999999999999999999999" 0 99999999999999999999999
check 2 "LAST is not a whole number: 99999999999999999999999x" 0 99999999999999999999999x
check 2 "expected no arguments or two" 5
check 2 "expected no arguments or two" 1 2 3
check 2 "usage: $tool" x 5
check 0 "usage: $tool" --help
check 0 "usage: $tool" -h
check 0 "usage: $tool" --he
check 0 "$tool ${HASHSPREAD_VERSION:?}" --version
# --help writes the usage once, the form with every option first.
case $tool in
  hashspread-check) synopsis="usage: hashspread-check [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits K]
                        [--worst] [FIRST LAST]
       hashspread-check --help | --version" ;;
  count_text_check) synopsis="usage: count_text_check [FIRST LAST]" ;;
esac
help_status=0
"${program[@]}" --help >"$work/help" 2>"$work/err" || help_status=$?
help=$(<"$work/help")
help=${help//$'\r'/}
if ((help_status != 0)) || [[ $help != "$synopsis"$'\n'* || ${help#usage:} == *usage:* ]]; then
  echo "$tool --help: status $help_status, expected 0 with the usage once, starting:"
  echo "$synopsis"; echo "  stdout: $help"
  failures=$((failures + 1))
fi
check 2 "--help stands alone, without other arguments" --help 5
check 2 "--help stands alone, without other arguments" --help 5 6
check 2 "--help stands alone, without other arguments" -hx
check 2 "--help stands alone, without other arguments" -hh
check 2 "--version stands alone, without other arguments" --version 0 10
check 2 "unknown option: -x" -xy
check 2 "ambiguous option: --=3" --=3
check 2 "expected no arguments or two" -- --help
# A negative number, with either digit at an end of the range, is an operand, not an option.
check 2 "FIRST is not a whole number: -0" -0 5
check 2 "FIRST is not a whole number: -9" -9 5
check 0 "checked 1 $unit from 7 to 7" 7 7
check 0 "$matched" 0 1000

# exhaustive_check's hash options: any linear hash's closed form against its walk, and what it
# refuses in them.
if [[ $tool == hashspread-check ]]; then
  check 0 "checked 3001 n from 0 to 3000 on " --multiplier 2654435769 --addend=0 --buckets 16 0 3000
  check 0 "every tally matched" --multiplier=2654435769 0 3000
  check 0 "checked 1 n from 7 to 7" --buckets 1 7 7
  check 2 "--buckets is not from 1 to 65536: 0" --buckets 0 0 10
  check 2 "--buckets is not from 1 to 65536: 65537" --buckets=65537 0 10
  check 2 "--addend is not from 0 to 4294967295: 4294967296" --addend 4294967296 0 10
  check 2 "--multiplier is not a whole number: -1" --multiplier=-1 0 10
  check 2 "--multiplier is not a whole number: 1e3" --multiplier 1e3 0 10
  check 2 "an option given twice: --buckets" --buckets 3 --buckets 4 0 10
  check 2 "unknown option: --seed" --seed 1 0 10
  check 2 "--buckets needs a value" --buckets
  check 2 "expected no arguments or two" 0 10 --buckets
  check 2 "expected no arguments or two" --buckets 3 5
  check 2 "--help stands alone, without other arguments" --buckets 3 --help 5
  # Long options may be abbreviated to any prefix that names one alone.
  check 0 "checked 301 n from 0 to 300 on " --mult 2654435769 --b=16 0 300
  # The word and the top bits: what is refused, each with its message, and in which order.
  wide=18446744073709551615
  check 2 "--buckets and --top-bits exclude each other" --buckets 16 --top-bits 4 0 10
  check 2 "--buckets and --top-bits exclude each other" --top-bits=4 --b=16 0 10
  check 2 "--word is not 32 or 64: 16" --word 16 0 10
  check 2 "--word is not 32 or 64: 640" --word=640 0 10
  check 2 "--word is not 32 or 64: x" --word x 0 10
  # The words beside 32 and 64, and none.
  for word in 0 31 33 63 65; do
    check 2 "--word is not 32 or 64: $word" --word "$word" 0 10
  done
  check 2 "--top-bits is not from 0 to 16: 17" --top-bits 17 0 10
  check 2 "--top-bits is not a whole number: -1" --top-bits=-1 0 10
  check 2 "--multiplier is not from 0 to 4294967295: 4294967296" --word 32 --multiplier 4294967296 0 10
  check 2 "--addend is not from 0 to 4294967295: 4294967296" --top-bits 4 --addend 4294967296 0 10
  check 2 "--multiplier is not from 0 to $wide: 18446744073709551616" --word 64 --multiplier 18446744073709551616 0 10
  check 2 "--addend is not from 0 to $wide: 99999999999999999999999" --addend 99999999999999999999999 --word=64 0 10
  check 2 "an option given twice: --word" --word 64 --word 64 0 10
  check 2 "an option given twice: --top-bits" --top-bits 4 --top-bits 4 0 10
  check 2 "LAST is above $wide: 18446744073709551616" --word 64 0 18446744073709551616
  check 2 "LAST is above 4294967296: 4294967297" --top-bits 4 0 4294967297
  check 2 "FIRST is above LAST" --word 64 18446744073709551616 $wide
  check 2 "--word needs a value" --word
  # The first refusal in the order of the arguments: a multiplier past 32 bits before an
  # unusable option, as 1.3.0 told it; the unusable option where a later --word 64 takes the
  # multiplier.
  check 2 "--multiplier is not from 0 to 4294967295: 4294967296" --multiplier 4294967296 --buckets 0 0 10
  check 2 "--buckets is not from 1 to 65536: 0" --multiplier 4294967296 --buckets 0 --word 64 0 10
  check 2 "--buckets is not from 1 to 65536: 0" --buckets 0 --multiplier 4294967296 0 10
  check 2 "--multiplier is not from 0 to 4294967295: 4294967296" --multiplier 4294967296 --help 0 10
  check 2 "--help stands alone, without other arguments" --word 64 --help
  # Accepted: the closed form against the walk for the top bits in either word, h mod B in a
  # 64-bit word from draw 0, a range past 2^32 whose walk starts there from the closed form,
  # and one that ends at the largest n.
  check 0 "checked 3001 n from 0 to 3000 on " --multiplier 2654435769 --addend 0 --top-bits 10 0 3000
  check 0 "every tally matched" --top 0 0 300
  check 0 "every tally matched" --w 64 --multiplier 11400714819323198485 --top-bits 16 0 300
  check 0 "every tally matched" --multiplier 18446744073709551615 --word 64 --buckets 1000 0 3000
  check 0 "checked 3001 n from 10000000000000000000 to 10000000000000003000 on " --word 64 --multiplier 11400714819323198485 --addend 5 --top-bits 4 10000000000000000000 10000000000000003000
  check 0 "every tally matched" --word 64 --buckets 7 4294967297 4294970297
  check 0 "checked 1001 n from 18446744073709550615 to $wide on " --word 64 --multiplier 3 --top-bits 2 18446744073709550615 $wide
  # The other maps, and a modulus past 2^32, whose walk starts there at (A*FIRST + C) mod P.
  check 0 "checked 3001 n from 0 to 3000 on " --range 10 0 3000
  check 0 "every tally matched" --r 1000 --multiplier 2654435769 0 3000
  check 0 "every tally matched" --word 64 --multiplier 11400714819323198485 --range 65536 0 300
  check 0 "every tally matched" --window 13:3 0 3000
  check 0 "every tally matched" --wi=0:16 --w 64 --m 11400714819323198485 0 300
  check 0 "every tally matched" --modulus 4294967291 --multiplier 4294967290 --range 7 0 3000
  check 0 "checked 1001 n from 10000000000000000000 to 10000000000000001000 on " --word 64 --modulus 18446744073709551557 --multiplier 11400714819323198485 --addend 0 --buckets 10 10000000000000000000 10000000000000001000
  check 0 "every tally matched" --word 64 --modulus 2305843009213693951 --multiplier 2305843009213693950 --addend 5 --range 1000 18446744073709550615 $wide
  check 0 "every tally matched" --word 64 --multiplier 6148914691236517206 --addend 0 --range 3 9223372036854775808 9223372036854778808
  check 2 "--range is not from 1 to 65536: 65537" --range 65537 0 10
  check 2 "--window is not S:K with S + K at most 32: 29:4" --window 29:4 0 10
  check 2 "--modulus is not from 2 to 4294967295: 4294967296" --modulus 4294967296 0 10
  check 2 "LAST is above 4294967296: 4294967297" --window 0:4 0 4294967297
  # Past 2^31 the program's hash is checked in the closed form, as its own tally ends there: a
  # walk of 2^31 draws on one thread, left out under an emulator.
  if ((${#program[@]} == 1)); then
    check 0 "checked 3 n from 2147483647 to 2147483649 on " 2147483647 2147483649
  fi
fi

# The threads are the cores the process may run on, as taskset or a container allows them: one
# of those it has, then two where it has two. Windows takes no affinity mask from taskset.
if command -v taskset >/dev/null && [[ ${program[-1]} != *.exe ]]; then
  cpus=()
  IFS=, read -ra allowed <<<"$(taskset -pc $$ | sed 's/.*: //')"
  for part in "${allowed[@]}"; do
    for ((cpu = ${part%-*}; cpu <= ${part#*-} && ${#cpus[@]} < 2; cpu++)); do cpus+=("$cpu"); done
  done
  whole=("${program[@]}")
  program=(taskset -c "${cpus[0]}" "${whole[@]}")
  check 0 "checked 1 $unit from 7 to 7 on 1 threads" 7 7
  check 0 "checked 3001 $unit from 0 to 3000 on 1 threads" 0 3000
  if ((${#cpus[@]} == 2)); then
    program=(taskset -c "${cpus[0]},${cpus[1]}" "${whole[@]}")
    check 0 "checked 1 $unit from 7 to 7 on 2 threads" 7 7
  fi
  program=("${whole[@]}")
fi

# The result is what the tool writes: lost on a full disk, it must not end with status 0.
expect_lost_output() {
  local status=0
  "${program[@]}" "$@" >/dev/full 2>"$work/err" || status=$?
  if ((status != 1)) || ! grep -q "cannot write standard output" "$work/err"; then
    echo "$tool $* >/dev/full: status $status, expected 1 with a message"
    cat "$work/err"; failures=$((failures + 1))
  fi
}
expect_lost_output 0 10
expect_lost_output --help
expect_lost_output --version
if [[ $tool == count_text_check ]]; then
  check 2 "unknown option: --multiplier" --multiplier 5 0 10
  check 2 "unknown option: --addend" --addend 5 0 10
  check 2 "unknown option: --buckets" --buckets=5 0 10
  check 2 "unknown option: --word" --word 64 0 10
  check 2 "unknown option: --top-bits" --top-bits=4 0 10
fi

if ((failures)); then
  echo "$failures of the argument cases failed"; exit 1
fi
echo "$tool takes and refuses its arguments as it should"
