#!/usr/bin/env bash
# Draws docs/spread.svg: the spread (the fullest bucket's count minus the emptiest's) and the
# relative spread (the spread over n/10) against n, on logarithmic axes from n = 10 to 2^31.
# The curve is the closed-form tally at 400 logarithmically spaced points from 10 to 2^31,
# rounded to whole n (BUILD/tools/hashspread-spread); the marked points are the records that
# BUILD/tools/hashspread-records walks draw by draw over the whole domain. The data of both are
# written beside the picture (OUTPUT.records.tsv, OUTPUT.sampled.tsv, for OUTPUT.svg): the same
# build gives the same data, and with the same gnuplot the same picture, byte for byte. The
# three files are written whole or not at all: where a tool fails, they are left as they were.
# Needs gnuplot (Debian: gnuplot-nox).
# Usage: docs/spread.sh [build directory] [output file]   (defaults: build docs/spread.svg)
set -euo pipefail
# The helpers the three pictures share, found beside this script wherever it is run from.
here=.
[[ ${BASH_SOURCE[0]} != */* ]] || here=${BASH_SOURCE[0]%/*}
# shellcheck source-path=SCRIPTDIR source=draw_common.sh
source "$here/draw_common.sh"
draw_setup spread "${1:-build}" "${2:-docs/spread.svg}"

"$records_tool" >"$staging/records.tsv"
sampled_n 400 2147483648 | "$spread_tool" >"$staging/sampled.tsv"
# A spread of 0 has no place on a logarithmic axis: those n are left out of the curve.
awk -F '\t' '$2 > 0 { print $1, $2, $2 / ($1 / 10) }' "$staging/sampled.tsv" >"$work/curve.dat"
awk -F '\t' 'NR > 1 { print $1, $2, $2 / ($1 / 10) }' "$staging/records.tsv" >"$work/records.dat"

gnuplot <<GNUPLOT
$(gnuplot_start 800,640 'How evenly 0 … n-1 spread over ten buckets under h(i) = (52223 i + 94399) mod 2^{32}')
set xrange [10:2147483648]
set format x "10^{%T}"
set grid xtics ytics mxtics
set key top left opaque
set xlabel "n"

set ylabel "spread (fullest − emptiest)"
set yrange [0.8:20]
set ytics (1, 2, 3, 5, 10, 20)
plot "$work/curve.dat" using 1:2 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#4a7fb0" title "spread at n (0 left out)", \
     "$work/records.dat" using 1:2 with points pointtype 6 pointsize 1.2 linewidth 2 linecolor rgb "#c0392b" title "record: first n with a new largest spread"

set ylabel "relative spread (spread / (n/10))"
set yrange [*:2]
set ytics autofreq
set format y "10^{%T}"
set key bottom left opaque
plot "$work/curve.dat" using 1:3 with linespoints pointtype 7 pointsize 0.3 linecolor rgb "#4a7fb0" title "relative spread at n", \
     "$work/records.dat" using 1:3 with points pointtype 6 pointsize 1.2 linewidth 2 linecolor rgb "#c0392b" title "at the records"
unset multiplot
GNUPLOT
publish records sampled
