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
echo "== whole program, idle under Xvfb"
"$build"/bench/process_measure 30 || status=1
exit $status
