#!/usr/bin/env bash
# hashspread-records walks a long range on more than one thread where the process may use more
# than one core: the threads of a walk of 2^64 - 1 draws into 2048 buckets (more than the descent
# takes, so walked: years on one core) are read from /proc/PID/status while it runs, and the walk
# is then stopped. Where only one core is allowed, or
# there is no /proc, there is nothing to see.
# Usage: records_threads_test.sh HASHSPREAD_RECORDS
set -euo pipefail
program=$1
if [[ ! -r /proc/self/status ]]; then
  echo "skipped: no /proc/PID/status to count a process's threads in"
  exit 0
fi
cores=$(nproc)
if ((cores < 2)); then
  echo "skipped: this process may use one core only"
  exit 0
fi
work=$(mktemp -d)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 129' HUP; trap 'exit 130' INT; trap 'exit 143' TERM
hang_guard=300  # seconds: the threads start as the walk does, at once

# The largest count of threads the process had while it ran, up to the first above one.
most_threads() {
  local waited=0 most=0 status
  while ((waited < hang_guard * 10)) && kill -0 "$pid" 2>/dev/null; do
    status=$(<"/proc/$pid/status") || break
    if [[ $status =~ Threads:[[:space:]]*([0-9]+) ]] && ((BASH_REMATCH[1] > most)); then
      most=${BASH_REMATCH[1]}
      ((most < 2)) || break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  echo "$most"
}

"$program" --word 64 --buckets 2048 18446744073709551615 >"$work/out" 2>"$work/err" &
pid=$!
threads=$(most_threads)
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
if ((threads < 2)); then
  echo "hashspread-records --word 64 --buckets 2048 18446744073709551615 on $cores cores:" \
    "$threads thread(s) seen"
  cat "$work/err"
  exit 1
fi
echo "hashspread-records walks a long range on $threads threads where $cores cores are allowed"
