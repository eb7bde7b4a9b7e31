#!/usr/bin/env bash
# Runs the store fuzzer for a number of seconds, starting from a copy of the
# seed corpus in fuzz/corpus (which stays untouched). Fails on any crash; the
# input that caused it is left in <build>/fuzz-artifacts/ and belongs in
# fuzz/corpus/ once the fault is fixed.
#   scripts/fuzz.sh <fuzz-build-dir> <seconds>
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <fuzz-build-dir> <seconds>" >&2
  exit 2
fi
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzer="$build/fuzz/store_fuzz"
if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: $fuzzer not found; build the target store_fuzz first" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fernlark-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp -R "$root/fuzz/corpus/." "$work/corpus/"
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

status=0
"$fuzzer" "$work/corpus" \
  -max_total_time="$seconds" \
  -dict="$root/fuzz/store_fuzz.dict" \
  -max_len=8192 \
  -timeout=10 \
  -artifact_prefix="$artifacts/" \
  -print_final_stats=1 || status=$?

if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: the fuzzer failed (status $status); inputs in $artifacts/" >&2
  exit 1
fi
echo "fuzz.sh: no crash in $seconds s; corpus grew to $(ls "$work/corpus" | wc -l) inputs"
