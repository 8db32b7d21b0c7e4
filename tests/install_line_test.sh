#!/usr/bin/env bash
# The README's one line that installs what the whole suite needs names exactly the packages that
# .ci/run installs for the README's test command, so that neither can fall behind the other.
# Usage: install_line_test.sh README.md .ci/run
set -euo pipefail
readme=$1 run=$2
line=$(grep -m 1 '^    sudo apt-get install ' "$readme") || { echo "$readme has no sudo apt-get install line"; exit 1; }
read -r -a words <<<"${line#    sudo apt-get install }"
named=$(printf '%s\n' "${words[@]}" | grep -v '^-' | LC_ALL=C sort)
# The array from its opening line to the line that closes it, which may be the same.
listed=$(sed -n '/^suite_packages=(/{:more
/)/!{N;b more
};p;q}' "$run" | sed 's/^suite_packages=(//; s/).*$//' |
  tr -s ' ' '\n' | grep -v '^$' | LC_ALL=C sort)
[[ -n $listed ]] || { echo "$run has no suite_packages=(…)"; exit 1; }
if [[ $named != "$listed" ]]; then
  echo "the README installs:"; echo "$named"; echo "$run installs for the suite:"; echo "$listed"
  exit 1
fi
echo "the README's install line names what .ci/run installs for the suite"
