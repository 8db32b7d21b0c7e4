#!/usr/bin/env bash
# A tool's manual page renders without a single warning, carries the version in its footer
# and the sections a user looks for; given the tool, its OPTIONS section names every option the
# tool's --help names, and each of its examples prints, byte for byte, what the page shows.
# Usage: tool_pages_test.sh PAGE VERSION [PROGRAM [EMULATOR...]]
#   PAGE, the configured page (tools/NAME.1 in the build); without PROGRAM (a build for
#   another machine) the page is only rendered and its examples only found.
set -euo pipefail
# The page is rendered as UTF-8 whatever locale the builder has, installed or not (man warns
# about one that is not), and without man-db's seccomp filter, which refuses what a preloaded
# library such as faketime's needs in man's helpers.
export LC_ALL=C.UTF-8 MAN_DISABLE_SECCOMP=1
page=$1
version=$2
program=${3:-}
emulator=("${@:4}")
command_name=$(basename "$page" .1)
# The example runs in a folder of its own, so a relative path is made absolute first.
if [[ $program == */* && $program != /* ]]; then program=$PWD/$program; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
fail() { echo "$page: $*"; exit 1; }

groff -ww -z -man "$page" 2>"$work/warnings"
[[ ! -s $work/warnings ]] || fail "groff warns:"$'\n'"$(<"$work/warnings")"
MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/rendered" 2>"$work/warnings"
[[ ! -s $work/warnings ]] || fail "man warns:"$'\n'"$(<"$work/warnings")"

for section in NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUT "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -qx "$section" "$work/rendered" || fail "no $section section"
done
grep -qxE 'PERFORMANCE|NOTES' "$work/rendered" || fail "no PERFORMANCE or NOTES section"
# What a user types must show the ASCII hyphen-minus, not the minus sign U+2212, and the
# example the ASCII quote, not U+2019.
if grep -n $'\342\210\222' "$work/rendered"; then fail "a typographic minus (above)"; fi
sed -n '/^EXAMPLES$/,/^[A-Z]/p' "$work/rendered" >"$work/examples_section"
if grep -n $'\342\200\231' "$work/examples_section"; then
  fail "a typographic quote in the example (above)"
fi
# The footer: the version, then the date, then the name again.
footer=$(grep -v '^$' "$work/rendered" | tail -n 1)
[[ $footer == "hashspread $version "* ]] || fail "the footer does not name version $version: $footer"

# Roff escapes a command line or an output line may hold, made the characters they stand for;
# any other escape would be copied wrongly, so it is refused.
unescape() {
  local line=$1
  line=${line//\\fB/}; line=${line//\\fP/}; line=${line//\\fR/}; line=${line//\\fI/}
  line=${line//\\(aq/\'}; line=${line//\\-/-}; line=${line//\\&/}
  local rest=${line//\\e/}
  [[ $rest != *\\* ]] || fail "an escape the test cannot copy: $1"
  printf '%s\n' "${line//\\e/\\}"
}

# Each example: the line "$ COMMAND" after the ".nf" that follows a mark, then what it prints,
# up to ".fi".
mapfile -t source <"$page"
state=before
examples=()
for line in "${source[@]}"; do
  case $state in
  before) if [[ $line == '.\" example:'* ]]; then state=marked; fi ;;
  marked) if [[ $line == '.nf' ]]; then state=at_command; fi ;;
  at_command)
    [[ $line == '$ '* ]] || fail "no \"\$ \" command after the example's .nf"
    examples+=("$(unescape "${line#\$ }")")
    : >"$work/expected.${#examples[@]}"
    state=output
    ;;
  output)
    if [[ $line == '.fi' ]]; then state=before; continue; fi
    [[ $line != [.\']* ]] || fail "a request inside the example's output: $line"
    unescape "$line" >>"$work/expected.${#examples[@]}"
    ;;
  esac
done
[[ $state == before ]] || fail "an example marked '.\\\" example:' not ended by .fi"
((${#examples[@]} > 0)) || fail "no example marked '.\\\" example:', then .nf, \$ COMMAND, output, .fi"
named="(^|[^[:alnum:]-])$command_name([^[:alnum:]-]|\$)"
for example in "${examples[@]}"; do
  [[ $example =~ $named ]] || fail "the example does not run $command_name: $example"
done

if [[ -z $program ]]; then
  echo "$page renders cleanly (the tool is not run in this build)"
  exit 0
fi

# Every option --help names, whole, in the OPTIONS section as rendered.
"${emulator[@]}" "$program" --help >"$work/help"
grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' "$work/help" | sed -E 's/^[^-]+//' |
  sort -u >"$work/options"
[[ -s $work/options ]] || fail "--help of $program names no option"
sed -n '/^OPTIONS$/,/^[A-Z]/p' "$work/rendered" >"$work/options_section"
while read -r option; do
  grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" "$work/options_section" ||
    fail "--help names $option, the OPTIONS section does not"
done <"$work/options"

# The examples, with the tool found under its name first in PATH. Threads and seconds, which
# vary with the machine, are masked on both sides.
mkdir "$work/bin"
{
  echo '#!/usr/bin/env bash'
  printf 'exec'; printf ' %q' "${emulator[@]}" "$program"; printf ' "$@"\n'
} >"$work/bin/$command_name"
chmod +x "$work/bin/$command_name"
mask() { sed -E 's/ on [0-9]+ threads in [0-9]+ s: / on T threads in S s: /' "$1"; }
for index in "${!examples[@]}"; do
  example=${examples[index]}
  status=0
  (cd "$work" && PATH="$work/bin:$PATH" bash -o pipefail -c "$example") >"$work/actual" \
    2>"$work/stderr" || status=$?
  ((status == 0)) || fail "the example $example ended with status $status:"$'\n'"$(<"$work/stderr")"
  [[ ! -s $work/stderr ]] || fail "the example $example wrote to standard error:"$'\n'"$(<"$work/stderr")"
  if ! cmp -s <(mask "$work/expected.$((index + 1))") <(mask "$work/actual"); then
    echo "$page: the example $example"
    echo "shows:"; cat "$work/expected.$((index + 1))"
    echo "prints:"; cat "$work/actual"
    exit 1
  fi
done
echo "$page renders cleanly and each of its examples prints what it shows"
