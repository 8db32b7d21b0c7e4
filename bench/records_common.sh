# shellcheck shell=bash
# shellcheck disable=SC2034  # the variables set here are read by the scripts that source this
# What bench/records_cores.sh and bench/records_memory.sh share, sourced by each from its own
# folder: the command they run, a work folder, the cores to run it on, and the check that one
# core and several print the same records.

# records_setup BUILD CORES: checks BUILD's hashspread-records and sets program, work (removed
# at exit), cpus (the cores this process may use, in order), cores (CORES, or fewer where fewer
# may be used) and several (the first `cores` of them, apart by commas, as taskset takes them).
records_setup() {
  local part cpu
  local -a allowed
  program=$1/tools/hashspread-records
  cores=$2
  [[ -x $program ]] || { echo "no $program: build first (cmake --build $1)" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The cores this process may use, one a line.
  IFS=, read -ra allowed <<<"$(taskset -pc $$ | sed 's/.*: //')"
  for part in "${allowed[@]}"; do
    for ((cpu = ${part%-*}; cpu <= ${part#*-}; cpu++)); do echo "$cpu"; done
  done >"$work/cpus"
  mapfile -t cpus <"$work/cpus"
  ((${#cpus[@]} >= cores)) || cores=${#cpus[@]}
  several=$(printf '%s\n' "${cpus[@]:0:cores}" | paste -s -d ,)
}

# check_same_records ONE MANY: ends the script with status 1 unless the two tables are the same.
check_same_records() {
  cmp -s "$1" "$2" || { echo "other records on $cores cores than on one"; exit 1; }
}

# record_count TABLE: the records of a table, its lines less the header.
record_count() { echo "$(($(wc -l <"$1") - 1))"; }
