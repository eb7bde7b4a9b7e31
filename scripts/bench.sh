#!/usr/bin/env bash
# Runs every benchmark program of a bench build, then the whole-process
# measurements of the real binary.
set -uo pipefail
build=$1
status=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
echo "== whole program under Xvfb: first frame, idle CPU, memory"
"$build"/bench/process_measure --runs 5 --idle 30 || status=1
echo "== whole program: the cost of each state over 60 s (idle, running, whole minutes, pointer)"
"$build"/bench/process_measure --runs 1 --idle 0 --states 60 || status=1
echo "== whole program: first frame with a history of 100 000 sessions"
"$build"/bench/process_measure --runs 5 --idle 0 --sessions 100000 || status=1
echo "== command line: second start handing over, --status, --toggle, --export"
"$build"/bench/control_measure --runs 20 --sessions 10000 || status=1
exit $status
