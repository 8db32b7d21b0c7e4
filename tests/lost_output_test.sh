#!/usr/bin/env bash
# The commands stop at the first write that fails, with status 1 and a message: given input that
# never ends (yes), or a walk of 2^32 draws with a record at every draw, they end at once on a
# full disk (/dev/full) and on a pipe whose reader has gone while SIGPIPE is ignored. Before they
# did, they read or walked on until killed. The only deadline guards against a hang.
# Usage: lost_output_test.sh TOOLS_FOLDER [EMULATOR ...]
set -euo pipefail
tools=$1
shift
emulator=("$@")
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
hang_guard=600  # seconds; the commands end in well under one

# The status and standard error of COMMAND … fed by `yes LINE` (or by nothing, for an empty
# LINE), writing to SINK: full or closed.
run() {
  local sink=$1 line=$2
  shift 2
  local -a command=(timeout "$hang_guard" "${emulator[@]}" "$@")
  status=0
  if [[ $sink == full ]]; then
    if [[ -n $line ]]; then
      yes "$line" 2>/dev/null | "${command[@]}" >/dev/full 2>"$work/err" || status=$?
    else
      "${command[@]}" </dev/null >/dev/full 2>"$work/err" || status=$?
    fi
  else
    # The reader ends before anything is written: every write then fails with EPIPE.
    # What yes says of its own lost output, once the command has gone, is no finding.
    (
      trap '' PIPE
      set +o pipefail
      ended=0
      if [[ -n $line ]]; then
        yes "$line" 2>/dev/null | "${command[@]}" 2>"$work/err" || ended=$?
      else
        "${command[@]}" </dev/null 2>"$work/err" || ended=$?
      fi
      echo "$ended" >"$work/status"
    ) | true
    status=$(<"$work/status")
  fi
}

expect_stop() {
  local sink=$1 line=$2 name=$3
  shift 3
  run "$sink" "$line" "$tools/$name" "$@"
  if ((status == 124)); then
    echo "$name $* to a $sink output: still running after $hang_guard s"
    failures=$((failures + 1))
  elif ((status != 1)) || ! grep -q "^$name: cannot write standard output" "$work/err"; then
    echo "$name $* to a $sink output: status $status, expected 1 with a message:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

for sink in full closed; do
  expect_stop "$sink" 4294967296 hashspread-counts
  expect_stop "$sink" 4294967296 hashspread-counts --buckets 65536
  expect_stop "$sink" 25 hashspread-spread
  # A record at every draw (one bucket drawn every time) over the whole period.
  expect_stop "$sink" "" hashspread-records --multiplier 0 --buckets 2 4294967296
done
((failures == 0)) || exit 1
echo "every command stops at the first write that fails, with status 1 and a message"
