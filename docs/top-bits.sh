#!/usr/bin/env bash
# Draws docs/top-bits.svg: why the multiplicative method takes the top bits of the product. For
# 4096 buckets it sets the low 12 bits of h(i) = (A i + C) mod 2^w (h mod 4096, --buckets 4096)
# beside the top 12 bits (h >> (w - 12), --top-bits 12), with an odd and an even multiplier, in a
# 32-bit word (above, n from 10 to 2^32) and a 64-bit one (below, n from 10 to 2^64 - 1), and the
# top bits of a multiplier too small for its word. Each curve is the spread (the fullest bucket's
# count minus the emptiest's) from the closed-form tally at 200 logarithmically spaced n rounded
# to whole n (BUILD/tools/hashspread-spread with each hash's options). Beside the picture
# (OUTPUT.sampled.tsv, OUTPUT.records.tsv, for OUTPUT.svg) go the sampled spreads, a column a
# hash, and each hash's records as BUILD/tools/hashspread-records walks them draw by draw, up to
# 10^8 draws (up to 10^4 for those whose spread grows with n: they set a record every few draws).
# The same build gives the same data, and the same gnuplot the same picture. The three files are
# written whole or not at all: where a tool fails, they are left as they were.
# Needs gnuplot (Debian: gnuplot-nox).
# Usage: docs/top-bits.sh [build directory] [output file]   (defaults: build docs/top-bits.svg)
set -euo pipefail
# The helpers the three pictures share, found beside this script wherever it is run from.
here=.
[[ ${BASH_SOURCE[0]} != */* ]] || here=${BASH_SOURCE[0]%/*}
# shellcheck source-path=SCRIPTDIR source=draw_common.sh
source "$here/draw_common.sh"
draw_setup top-bits "${1:-build}" "${2:-docs/top-bits.svg}"

# Name, word, options and how far the records are walked, one hash a line.
hashes=(
  "golden-top-32|32|--word 32 --multiplier 2654435769 --addend 0 --top-bits 12|100000000"
  "golden-low-32|32|--word 32 --multiplier 2654435769 --addend 0 --buckets 4096|100000000"
  "even-top-32|32|--word 32 --multiplier 2654435768 --addend 0 --top-bits 12|100000000"
  "even-low-32|32|--word 32 --multiplier 2654435768 --addend 0 --buckets 4096|10000"
  "program-top-32|32|--word 32 --multiplier 52223 --addend 94399 --top-bits 12|100000000"
  "golden-top-64|64|--word 64 --multiplier 11400714819323198485 --addend 0 --top-bits 12|100000000"
  "golden-low-64|64|--word 64 --multiplier 11400714819323198485 --addend 0 --buckets 4096|100000000"
  "even-top-64|64|--word 64 --multiplier 11400714819323198484 --addend 0 --top-bits 12|100000000"
  "even-low-64|64|--word 64 --multiplier 11400714819323198484 --addend 0 --buckets 4096|10000"
  "golden-32-top-64|64|--word 64 --multiplier 2654435769 --addend 0 --top-bits 12|1000"
)

# The word, multiplier and addend of each line of the table.
table_hashes=(
  "32 52223 94399" "32 2654435769 0" "32 2654435768 0"
  "64 52223 94399" "64 2654435769 0" "64 11400714819323198485 0" "64 11400714819323198484 0"
)

# The sampled n of each word, the last n of its range among them: printed whole by %.0f, not
# %d, which some awks (mawk) cap at 2^31 - 1; the 64-bit word's last, 2^64 - 1, as a double
# cannot hold it.
sampled_n 200 4294967296 >"$work/n32"
{
  awk 'BEGIN { last = 18446744073709551616; for (k = 0; k < 199; k++) printf "%.0f\n", 10 * (last / 10) ^ (k / 199) }' |
    uniq
  echo 18446744073709551615
} >"$work/n64"
for word in 32 64; do
  printf 'n' >"$staging/sampled-$word.tsv"
  cp "$work/n$word" "$work/columns-$word"
done
: >"$staging/records.tsv"
for entry in "${hashes[@]}"; do
  IFS='|' read -r name word options records_last <<<"$entry"
  printf '\t%s' "$name" >>"$staging/sampled-$word.tsv"
  sample_hash "$name" "$options" "$work/n$word" "$work/columns-$word" "$records_last"
  # One file for the plot: n and spread, a spread of 0 left out (no place on a logarithmic axis).
  paste "$work/n$word" "$work/$name.spread" | awk -F '\t' '$2 > 0 { print $1, $2 }' >"$work/$name.dat"
done
# The table: the spread at n = 10^7 and 2^32 of each multiplier with the low and the top 4 and
# 12 bits as its bucket, one line a hash.
printf 'word\tmultiplier\taddend\tbuckets\tspread at 10000000\tspread at 4294967296\n' \
  >"$staging/table.tsv"
printf '10000000\n4294967296\n' >"$work/table-n"
for entry in "${table_hashes[@]}"; do
  read -r word multiplier addend <<<"$entry"
  for buckets in "--buckets 16" "--top-bits 4" "--buckets 4096" "--top-bits 12"; do
    read -r -a words <<<"--word $word --multiplier $multiplier --addend $addend $buckets"
    "$spread_tool" "${words[@]}" <"$work/table-n" | cut -f 2 >"$work/table-spread"
    {
      printf '%s\t%s\t%s\t%s\t' "$word" "$multiplier" "$addend" "$buckets"
      paste -s "$work/table-spread"
    } >>"$staging/table.tsv"
  done
done
# Both words' samples in one file, the 32-bit word's first, each under its own header.
for word in 32 64; do
  echo "# the $word-bit word"
  cat "$staging/sampled-$word.tsv"
  printf '\n'
  cat "$work/columns-$word"
done >"$staging/sampled.tsv"

plot_line() {  # name, colour, dash type and title of one curve
  printf '"%s" using 1:2 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "%s" dashtype %s title "%s"' \
    "$work/$1.dat" "$2" "$3" "$4"
}
gnuplot <<GNUPLOT
$(gnuplot_start 800,760 '4096 buckets from h(i) = (A i + C) mod 2^w: the top 12 bits, h >> (w − 12), against the low 12, h mod 4096')
set format x "10^{%T}"
set format y "10^{%T}"
set grid xtics ytics
set key top left opaque Left reverse
set xlabel "n"
set ylabel "spread (fullest − emptiest)"
set yrange [0.8:*]

set title "a 32-bit word"
set xrange [10:4294967296]
plot $(plot_line golden-top-32 '#27ae60' 1 'top bits, A = 2654435769 (the golden ratio), C = 0'), \
     $(plot_line golden-low-32 '#27ae60' 2 'low bits, A = 2654435769, C = 0 (0 left out)'), \
     $(plot_line even-top-32 '#c0392b' 1 'top bits, A = 2654435768 (even), C = 0'), \
     $(plot_line even-low-32 '#c0392b' 2 'low bits, A = 2654435768, C = 0'), \
     $(plot_line program-top-32 '#4a7fb0' 1 'top bits, A = 52223, C = 94399 (the program'"'"'s)')

set title "a 64-bit word"
set xrange [10:1.8446744073709552e19]
set xtics 1000
plot $(plot_line golden-top-64 '#27ae60' 1 'top bits, A = 11400714819323198485 (the golden ratio), C = 0'), \
     $(plot_line golden-low-64 '#27ae60' 2 'low bits, A = 11400714819323198485, C = 0 (0 left out)'), \
     $(plot_line even-top-64 '#c0392b' 1 'top bits, A = 11400714819323198484 (even), C = 0'), \
     $(plot_line even-low-64 '#c0392b' 2 'low bits, A = 11400714819323198484, C = 0'), \
     $(plot_line golden-32-top-64 '#8e44ad' 1 'top bits, A = 2654435769 (the 32-bit word'"'"'s), C = 0')
unset multiplot
GNUPLOT
publish sampled records table
