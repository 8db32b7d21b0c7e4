#!/usr/bin/env bash
# Every answer writes and flushes 21 lines (twenty report lines and the next prompt), and
# nothing can answer faster than writing them. This holds the program against that floor:
# bench/write_lines writes the very same bytes with one write(2) a line. Two streams of
# 40,000 numbers each, small n and the largest n, in alternating runs, output to /dev/null
# (the cheapest sink, so the program's own work shows most); medians and their ratios.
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

micros() {  # microseconds of one run of the command given, timed inside bash
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $((10#${end/./} - 10#${start/./}))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-34s %12s %12s %14s %8s %8s\n' stream "program ms" "floor ms" "us per answer" ratio target
for stream in small largest; do
  "$program" <"$work/$stream.in" >"$work/$stream.out"
  lines=$(wc -l <"$work/$stream.out")
  (( lines == answers * 21 + 1 )) || { echo "$stream: $lines lines, expected $((answers * 21 + 1))" >&2; exit 1; }
  cmp -s <("$floor" "$work/$stream.out") "$work/$stream.out" ||
    { echo "the floor does not write what the program writes" >&2; exit 1; }
  : >"$work/program.times"
  : >"$work/floor.times"
  for ((i = 0; i < runs; i++)); do
    micros "$program" <"$work/$stream.in" >>"$work/program.times"
    micros "$floor" "$work/$stream.out" >>"$work/floor.times"
  done
  program_us=$(median <"$work/program.times")
  floor_us=$(median <"$work/floor.times")
  if [[ $stream == small ]]; then label="40,000 small n (1 ... 1000)"; target=1.3
  else label="40,000 copies of 2147483647"; target=1.7; fi
  awk -v l="$label" -v p="$program_us" -v f="$floor_us" -v a=$answers -v t=$target \
    'BEGIN { printf "%-34s %12.1f %12.1f %14.2f %8.2f %8.1f\n", l, p / 1000, f / 1000, p / a, p / f, t }'
done
echo "(medians of $runs alternating runs each; ratio = program time / floor time)"
