#!/usr/bin/env bash
# The known answer: what hashspread must write for the input 25, 0 and 2147483647 (the prompt,
# the twenty lines of each answer, the prompt again), then status 0 at the end of its input. The
# answer to 25 is the one the README's dialogue shows, taken from there, so that the README and
# every check of a built or installed program are one text.
#   known_answer.sh print [README]           the whole known answer, on standard output
#   known_answer.sh check PROGRAM [README]   runs PROGRAM on that input: status 0 only where its
#                                            whole output and its status are the known ones
# README defaults to the README.md beside this folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() { echo "usage: known_answer.sh print [README] | check PROGRAM [README]" >&2; exit 2; }

# The dialogue block after "For 25:" in the README, less its four blanks and the typed 25.
readme_answer() {
  local block
  block=$(sed -n '/For 25:$/,/^[^ ]/{/^    /s/^    //p}' "$1")
  local -a lines
  mapfile -t lines <<<"$block"
  if ((${#lines[@]} != 23)) || [[ ${lines[0]} != 'please input n:' || ${lines[1]} != 25 ||
    ${lines[22]} != 'please input n:' ]]; then
    echo "$1 shows no dialogue for 25 of 23 lines after 'For 25:'" >&2
    return 1
  fi
  printf '%s\n' "${lines[0]}" "${lines[@]:2}"
}

print_answer() {
  # 0/0 as the processor makes it: with its sign on x86.
  local nan=nan
  case $(uname -m) in x86_64 | i?86) nan=-nan ;; esac
  readme_answer "$1"
  printf '0\n%.0s' {1..10}
  printf '%s\n' "$nan"{,,,,,,,,,}
  printf 'please input n:\n'
  printf '2.14748e+08\n%.0s' {1..10}
  printf '0.1\n%.0s' {1..10}
  printf 'please input n:\n'
}

mode=${1:-}
case $mode in
  print)
    (($# <= 2)) || usage
    print_answer "${2:-$here/../README.md}"
    ;;
  check)
    (($# == 2 || $# == 3)) || usage
    program=$2 readme=${3:-$here/../README.md}
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    print_answer "$readme" >"$work/expected"
    status=0
    "$program" <<<$'25\n0\n2147483647' >"$work/output" || status=$?
    ((status == 0)) || { echo "$program ended with status $status at the end of its input"; exit 1; }
    diff "$work/expected" "$work/output" ||
      { echo "$program does not write the known answer to 25, 0 and 2147483647 (above)"; exit 1; }
    echo "$program writes the known answer to 25, 0 and 2147483647, as the README shows for 25"
    ;;
  *) usage ;;
esac
