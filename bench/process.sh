#!/usr/bin/env bash
# Whole-process figures for hashspread, with public tools only (bash, coreutils, GNU time):
#  - wall time of the program answering n = 2147483647 against n = 1, in alternating runs,
#    as medians and their ratio;
#  - peak memory for n = 1, n = 2147483647, a 100 MB word of garbage and 100 MB of digits,
#    and the time each of the two 100 MB inputs takes.
# Usage: bench/process.sh [path/to/hashspread] [runs]
set -euo pipefail
# EPOCHREALTIME and printf %f follow the locale's decimal separator; the arithmetic needs a point.
export LC_ALL=C

program=${1:-build/hashspread}
runs=${2:-201}
[[ -x $program ]] || { echo "no program at $program: build it first" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs GNU time: apt-get install time" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
printf '1\n' >"$work/one"
printf '2147483647\n' >"$work/largest"
head -c 100000000 /dev/zero | tr '\0' 'x' >"$work/garbage"
head -c 100000000 /dev/zero | tr '\0' '7' >"$work/digits"

# Microseconds of one run, timed inside bash so no extra process is counted.
run_micros() {
  local start=$EPOCHREALTIME
  "$program" <"$1" >/dev/null
  local end=$EPOCHREALTIME
  echo $((10#${end/./} - 10#${start/./}))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for input in one largest; do run_micros "$work/$input" >/dev/null; done  # warm the caches
: >"$work/times_one"
: >"$work/times_largest"
for ((i = 0; i < runs; i++)); do
  run_micros "$work/one" >>"$work/times_one"
  run_micros "$work/largest" >>"$work/times_largest"
done
one=$(median <"$work/times_one")
largest=$(median <"$work/times_largest")
echo "whole process, median of $runs alternating runs each:"
printf '  n = 1           %8.0f us\n' "$one"
printf '  n = 2147483647  %8.0f us\n' "$largest"
awk -v a="$largest" -v b="$one" 'BEGIN { printf "  ratio largest / one: %.2f (target: at most 1.5)\n", a / b }'

# Peak resident memory (KB) and elapsed seconds of one run.
measure() { /usr/bin/time -f '%M %e' "$program" <"$1" 2>&1 >/dev/null | tail -n 1; }

echo
echo "peak memory (median of 5 runs each):"
declare -A peak seconds
for input in one largest garbage digits; do
  : >"$work/peaks"
  : >"$work/secs"
  for ((i = 0; i < 5; i++)); do
    read -r kb secs < <(measure "$work/$input")
    echo "$kb" >>"$work/peaks"
    echo "$secs" >>"$work/secs"
  done
  peak[$input]=$(median <"$work/peaks")
  seconds[$input]=$(median <"$work/secs")
done
printf '  n = 1                  %6d KB\n' "${peak[one]}"
printf '  n = 2147483647         %6d KB\n' "${peak[largest]}"
printf '  100 MB word of garbage %6d KB   %5.2f s\n' "${peak[garbage]}" "${seconds[garbage]}"
printf '  100 MB of digits       %6d KB   %5.2f s\n' "${peak[digits]}" "${seconds[digits]}"
mapfile -t sorted < <(printf '%s\n' "${peak[@]}" | sort -n)
lowest=${sorted[0]} highest=${sorted[-1]}
echo "  spread of peaks: $((highest - lowest)) KB (target: under 1024)"
awk -v g="${seconds[garbage]}" -v d="${seconds[digits]}" \
  'BEGIN { printf "  digits time / garbage time: %.2f\n", d / g }'
