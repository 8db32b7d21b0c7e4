# shellcheck shell=bash
# shellcheck disable=SC2034  # the variables set here are read by the scripts that source this
# What docs/spread.sh, docs/hashes.sh and docs/top-bits.sh share, sourced by each from its own
# folder: the tools they draw with, a work folder, the staging folder their files are made in
# before they replace the old ones, the sampled n, one hash's spreads and records, and the
# closing moves.
export LC_ALL=C  # gnuplot and awk write numbers with a decimal point

# draw_setup NAME BUILD OUTPUT: checks that BUILD's tools and gnuplot are there and sets
# records_tool, spread_tool, output, data (OUTPUT less .svg), work and staging (both removed at
# exit). Each file is made in staging, a folder beside its place, and moved there once all are
# made: on the same file system, so that the move is a rename, and a failing tool leaves the old
# files whole.
draw_setup() {
  local name=$1 build=$2 tool
  output=$3
  # The tools this draws with, as the build names them.
  records_tool=$build/tools/hashspread-records
  spread_tool=$build/tools/hashspread-spread
  for tool in "$records_tool" "$spread_tool"; do
    [[ -x $tool ]] || { echo "no $tool: build first (cmake --build $build)" >&2; exit 2; }
  done
  command -v gnuplot >/dev/null ||
    { echo "no gnuplot: install it first (Debian: apt-get install gnuplot-nox, as root)" >&2; exit 2; }
  data=${output%.svg}
  work=$(mktemp -d)
  staging=$(mktemp -d "$(dirname "$output")/.$name.XXXXXX")
  trap 'rm -rf "$work" "$staging"' EXIT
  trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
}

# sampled_n COUNT LAST: COUNT logarithmically spaced n from 10 to LAST, rounded to whole n, each
# once. Printed whole by %.0f of a whole value, not %d, which some awks (mawk) cap at 2^31 - 1.
sampled_n() {
  awk -v count="$1" -v last="$2" \
    'BEGIN { for (k = 0; k < count; k++) printf "%.0f\n", int(10 * (last / 10) ^ (k / (count - 1)) + 0.5) }' |
    uniq
}

# sample_hash NAME OPTIONS N COLUMNS RECORDS_LAST: the spread of the hash of OPTIONS at each n of
# the file N into work/NAME.spread and as one more column of the file COLUMNS, and its records up
# to RECORDS_LAST draws, under a line that names it, after those in staging/records.tsv.
sample_hash() {
  local name=$1 options=$2 n_file=$3 columns=$4 records_last=$5
  local -a words
  read -r -a words <<<"$options"
  "$spread_tool" "${words[@]}" <"$n_file" | cut -f 2 >"$work/$name.spread"
  paste "$columns" "$work/$name.spread" >"$work/joined"
  mv "$work/joined" "$columns"
  {
    echo "# $name: $options, records up to $records_last draws"
    "$records_tool" "${words[@]}" "$records_last"
  } >>"$staging/records.tsv"
}

# gnuplot_start SIZE TITLE: the first lines of each picture's gnuplot script: an SVG of SIZE
# (width,height) into staging/picture.svg, two panels under TITLE, both axes logarithmic.
gnuplot_start() {
  printf '%s\n' "set terminal svg size $1 fixed enhanced font \"sans,12\" background \"white\"" \
    "set output \"$staging/picture.svg\"" "set multiplot layout 2,1 title \"$2\"" "set logscale xy"
}

# publish KIND...: moves staging/KIND.tsv to DATA.KIND.tsv for each KIND, then the picture to
# OUTPUT, and says what it wrote.
publish() {
  local kind written=$output
  for kind in "$@"; do
    mv "$staging/$kind.tsv" "$data.$kind.tsv"
  done
  mv "$staging/picture.svg" "$output"
  for ((kind = 1; kind < $#; kind++)); do
    written+=", $data.${!kind}.tsv"
  done
  echo "wrote $written and $data.${!#}.tsv"
}
