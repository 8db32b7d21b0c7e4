#!/usr/bin/env bash
# A first worst_spread query in a fresh process against the warm ones after it, for the 64-bit
# golden hash (A = 11400714819323198485, C = 0) at n = 2^32 and 2^64 − 1, h mod B for B = 10, 64,
# 256, 1024 and the top K bits for K = 4, 6, 8, 10: each row run in RUNS fresh processes of
# build/bench/worst_first_query (the rows taken in turn, run after run, so that the machine's
# noise falls on all of them), pinned to CORE where one is given. Prints one table of medians
# over the processes: the first query, the warm one (each process's median of its warm calls),
# their ratio, the peak resident set (the largest of the runs) and the minor page faults, and
# whether each row meets its targets (at 2^64 − 1: warm within the row's target, the peak within
# 64 MiB up to 64 buckets and 1 GiB past them; at both n: the first query at most 5 times the
# warm one, or at most 1 ms where the warm one is under 200 µs).
# Usage: bench/worst_first_query.sh [build] [runs] [core]   (defaults: build, 9, not pinned)
set -euo pipefail
build=${1:-build}
runs=${2:-9}
core=${3:-}
program=$build/bench/worst_first_query
[[ -x $program ]] || { echo "no $program: build first (cmake --build $build)" >&2; exit 2; }
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "runs is not a positive number: $runs" >&2; exit 2; }
pin=()
if [[ -n $core ]]; then
  [[ $core =~ ^[0-9]+$ ]] || { echo "core is not a number: $core" >&2; exit 2; }
  command -v taskset >/dev/null || { echo "no taskset (util-linux) to pin to core $core" >&2; exit 2; }
  pin=(taskset -c "$core")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

golden=11400714819323198485
# Each row: its name, n's name, n, the map and B or K, the target in µs at 2^64 − 1 and the
# memory bound in MiB.
rows=()
for at in "2^32 4294967296" "2^64-1 18446744073709551615"; do
  for size in "mod 10 50 64" "mod 64 1000 64" "mod 256 20000 1024" "mod 1024 1000000 1024" \
    "top 4 50 64" "top 6 1000 64" "top 8 20000 1024" "top 10 1000000 1024"; do
    rows+=("$at $size")
  done
done

start=$SECONDS
for ((run = 1; run <= runs; run++)); do
  for index in "${!rows[@]}"; do
    read -r _ n map size _ _ <<<"${rows[index]}"
    # first, warm, calls, peak KiB, first faults, warm faults, worst: one line a run
    "${pin[@]}" "$program" 64 "$golden" 0 "$map" "$size" "$n" >>"$work/row.$index"
  done
done

median() {  # the median of column $1 of file $2 (the upper one of an even count)
  cut -f "$1" "$2" | sort -g >"$work/column"
  mapfile -t sorted <"$work/column"
  echo "${sorted[${#sorted[@]} / 2]}"
}
largest() {  # the largest of column $1 of file $2
  cut -f "$1" "$2" | sort -g >"$work/column"
  mapfile -t sorted <"$work/column"
  echo "${sorted[${#sorted[@]} - 1]}"
}

echo "worst_spread, 64-bit golden hash, C = 0: medians of $runs fresh processes${core:+ on core $core}"
printf '%-7s %-9s %6s %13s %12s %11s %11s %12s %11s %12s %6s %6s\n' n "map/B|K" worst \
  "first (us)" "warm (us)" first/warm "peak (MiB)" "first faults" "warm faults" "target (us)" \
  first target
failed=0
for index in "${!rows[@]}"; do
  read -r name _ map size target bound <<<"${rows[index]}"
  file=$work/row.$index
  cut -f 7 "$file" | sort -u >"$work/worst"
  (($(wc -l <"$work/worst") == 1)) || { echo "the runs of $name $map/$size answered otherwise" >&2; exit 1; }
  line=$(awk -v name="$name" -v row="$map/$size" -v worst="$(cat "$work/worst")" \
    -v first="$(median 1 "$file")" -v warm="$(median 2 "$file")" -v peak="$(largest 4 "$file")" \
    -v first_faults="$(median 5 "$file")" -v warm_faults="$(median 6 "$file")" \
    -v target="$target" -v bound="$bound" '
    BEGIN {
      first_ok = first <= 5 * warm || (warm < 200 && first <= 1000)
      if (name == "2^64-1") {
        target_ok = (warm <= target && peak / 1024 <= bound) ? "yes" : "no"
        shown = sprintf("%.0f", target)
      } else {
        target_ok = "-"
        shown = "-"
      }
      printf "%-7s %-9s %6s %13.1f %12.1f %11.2f %11.1f %12d %11d %12s %6s %6s\n", name, row,
        worst, first, warm, first / warm, peak / 1024, first_faults, warm_faults, shown,
        first_ok ? "yes" : "no", target_ok
    }')
  echo "$line"
  [[ $line != *" no"* ]] || failed=$((failed + 1))
done
echo "(first: a process's first call; warm: the median of its next calls, 3 or more, up to"
echo " 0.5 s of them; the medians of those over the runs; peak: the largest resident set of"
echo " the runs, the program's own few MiB included; faults: minor page faults in one call;"
echo " target: warm at 2^64 - 1, and the peak within 64 MiB up to 64 buckets, 1 GiB past;"
echo " first: at most 5 times warm, or 1 ms where warm is under 200 us)"
if ((failed == 0)); then
  echo "verdict: every row meets its targets ($((SECONDS - start)) s)"
else
  echo "verdict: fail: $failed of ${#rows[@]} rows miss a target ($((SECONDS - start)) s)"
fi
