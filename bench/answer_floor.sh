#!/usr/bin/env bash
# Every answer writes and flushes 21 lines (twenty report lines and the next prompt), and
# nothing can answer faster than writing them. This holds the program against two floors that
# write the very same bytes and do nothing else: bench/write_lines with one write(2) a line, and
# with one fwrite and fflush a line (--stdio), as a program that writes through the C library,
# as this one does, must at least spend. Three streams of 40,000 numbers each (small n, the
# largest n, n uniform over the domain) in alternating runs, output to /dev/null (the cheapest
# sink, so the program's own work shows most); medians and their ratios.
# Usage: bench/answer_floor.sh [build directory] [runs]
set -euo pipefail
# EPOCHREALTIME and printf %f follow the locale's decimal separator; the arithmetic needs a point.
export LC_ALL=C

build=${1:-build}
runs=${2:-21}
program=$build/hashspread
floor=$build/bench/write_lines
for tool in "$program" "$floor"; do
  [[ -x $tool ]] || { echo "no $tool: build first (cmake --build $build)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
answers=40000
awk -v count=$answers 'BEGIN { for (i = 0; i < count; i++) print i % 1000 + 1 }' >"$work/small.in"
awk -v count=$answers 'BEGIN { for (i = 0; i < count; i++) print 2147483647 }' >"$work/largest.in"
# A linear congruential generator in whole numbers below 2^53, so that every awk draws the same
# n: 1 ... 2147483647, all the prompt reads but the empty tally of 0.
awk -v count=$answers 'BEGIN { x = 1; for (i = 0; i < count; i++) {
  x = (x * 69069 + 1) % 4294967296; print x % 2147483647 + 1 } }' >"$work/uniform.in"

micros() {  # microseconds of one run of the command given, timed inside bash
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $((10#${end/./} - 10#${start/./}))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-34s %10s %10s %10s %9s %9s %9s %8s\n' stream "program ms" "stdio ms" "write ms" \
  "us/answer" "/ stdio" "/ write" "/ small"
declare -A program_us
for stream in small largest uniform; do
  "$program" <"$work/$stream.in" >"$work/$stream.out"
  lines=$(wc -l <"$work/$stream.out")
  (( lines == answers * 21 + 1 )) || { echo "$stream: $lines lines, expected $((answers * 21 + 1))" >&2; exit 1; }
  for mode in "" --stdio; do
    cmp -s <("$floor" $mode "$work/$stream.out") "$work/$stream.out" ||
      { echo "the floor $mode does not write what the program writes" >&2; exit 1; }
  done
  : >"$work/program.times"
  : >"$work/stdio.times"
  : >"$work/write.times"
  for ((i = 0; i < runs; i++)); do
    micros "$program" <"$work/$stream.in" >>"$work/program.times"
    micros "$floor" --stdio "$work/$stream.out" >>"$work/stdio.times"
    micros "$floor" "$work/$stream.out" >>"$work/write.times"
  done
  program_us[$stream]=$(median <"$work/program.times")
  stdio_us=$(median <"$work/stdio.times")
  write_us=$(median <"$work/write.times")
  case $stream in
    small) label="40,000 small n (1 ... 1000)" ;;
    largest) label="40,000 copies of 2147483647" ;;
    uniform) label="40,000 n uniform over 1 ... 2^31-1" ;;
  esac
  awk -v l="$label" -v p="${program_us[$stream]}" -v s="$stdio_us" -v w="$write_us" -v a=$answers \
    -v small="${program_us[small]}" \
    'BEGIN { printf "%-34s %10.1f %10.1f %10.1f %9.2f %9.3f %9.3f %8.3f\n",
             l, p / 1000, s / 1000, w / 1000, p / a, p / s, p / w, p / small }'
done
echo "(medians of $runs alternating runs each; / stdio, / write: the program's time over each floor's"
echo " on the same stream; / small: over the program's time on the small stream. Targets: at most"
echo " 1.1 over the stdio floor on every stream, at most 1.05 for the largest over the small.)"
