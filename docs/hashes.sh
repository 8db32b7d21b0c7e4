#!/usr/bin/env bash
# Draws docs/hashes.svg: how evenly four linear hashes spread 0 … n-1 over their buckets, side by
# side: the spread (the fullest bucket's count minus the emptiest's) and the relative spread (the
# spread over n/B) against n, on logarithmic axes from n = 10 to 2^32, from the closed-form tally
# at 200 logarithmically spaced n rounded to whole n (BUILD/tools/hashspread-spread with each
# hash's options). Beside the picture (OUTPUT.sampled.tsv, OUTPUT.records.tsv, for OUTPUT.svg)
# go the sampled spreads, a column a hash, and each hash's records as
# BUILD/tools/hashspread-records walks them draw by draw up to 10^8 draws (the even multiplier's
# up to 1000: it sets a record at almost every draw). The same build gives the same data, and the
# same gnuplot the same picture. The three files are written whole or not at all: where a tool
# fails, they are left as they were.
# Needs gnuplot (Debian: gnuplot-nox).
# Usage: docs/hashes.sh [build directory] [output file]   (defaults: build docs/hashes.svg)
set -euo pipefail
# The helpers the three pictures share, found beside this script wherever it is run from.
here=.
[[ ${BASH_SOURCE[0]} != */* ]] || here=${BASH_SOURCE[0]%/*}
# shellcheck source-path=SCRIPTDIR source=draw_common.sh
source "$here/draw_common.sh"
draw_setup hashes "${1:-build}" "${2:-docs/hashes.svg}"

# Name, options, buckets and how far the records are walked, one hash a line.
hashes=(
  "program|--multiplier 52223 --addend 94399 --buckets 10|10|100000000"
  "golden-prime|--multiplier 2654435769 --addend 0 --buckets 4093|4093|100000000"
  "golden-power-of-two|--multiplier 2654435769 --addend 0 --buckets 4096|4096|100000000"
  "even-multiplier|--multiplier 2654435768 --addend 0 --buckets 16|16|1000"
)

sampled_n 200 4294967296 >"$work/n"
printf 'n' >"$staging/sampled.tsv"
: >"$staging/records.tsv"
cp "$work/n" "$work/columns"
for entry in "${hashes[@]}"; do
  IFS='|' read -r name options buckets records_last <<<"$entry"
  printf '\t%s' "$name" >>"$staging/sampled.tsv"
  sample_hash "$name" "$options" "$work/n" "$work/columns" "$records_last"
  # One file for the plot: n, spread and relative spread, a spread of 0 left out (no place on a
  # logarithmic axis).
  paste "$work/n" "$work/$name.spread" |
    awk -F '\t' -v b="$buckets" '$2 > 0 { print $1, $2, $2 / ($1 / b) }' >"$work/$name.dat"
done
printf '\n' >>"$staging/sampled.tsv"
cat "$work/columns" >>"$staging/sampled.tsv"

gnuplot <<GNUPLOT
$(gnuplot_start 800,720 'How evenly 0 … n-1 spread under four linear hashes h(i) = (A i + C) mod 2^{32}, bucket h mod B')
set xrange [10:4294967296]
set format x "10^{%T}"
set format y "10^{%T}"
set grid xtics ytics mxtics
set key top left opaque
set xlabel "n"

set ylabel "spread (fullest − emptiest)"
plot "$work/program.dat" using 1:2 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#4a7fb0" title "A = 52223, C = 94399, B = 10 (the program's)", \
     "$work/golden-prime.dat" using 1:2 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#27ae60" title "A = 2654435769, C = 0, B = 4093 (prime)", \
     "$work/golden-power-of-two.dat" using 1:2 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#8e44ad" title "A = 2654435769, C = 0, B = 4096 (2^{12})", \
     "$work/even-multiplier.dat" using 1:2 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#c0392b" title "A = 2654435768 (even), C = 0, B = 16"

set ylabel "relative spread (spread / (n/B))"
set key bottom left opaque
plot "$work/program.dat" using 1:3 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#4a7fb0" title "A = 52223, B = 10", \
     "$work/golden-prime.dat" using 1:3 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#27ae60" title "A = 2654435769, B = 4093", \
     "$work/golden-power-of-two.dat" using 1:3 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#8e44ad" title "A = 2654435769, B = 4096", \
     "$work/even-multiplier.dat" using 1:3 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#c0392b" title "A = 2654435768, B = 16"
unset multiplot
GNUPLOT
publish sampled records
