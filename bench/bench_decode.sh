#!/usr/bin/env bash
# Decoding throughput of the CP932 codec beside `iconv -f CP932 -t UTF-16LE`
# on the same 100 MiB file of corpus prose, then the in-process benchmarks.
#   bench/bench_decode.sh [build-dir]        (default: build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target bench_decode >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
bench=$build/bench/bench_decode
input=$work/prose-100mb.txt
"$bench" --write-input="$input" --input-mb=100
echo "input: $(stat -c %s "$input") bytes"

# Best of several runs, in seconds.
best_of() {
  local best=
  for _ in $(seq "$runs"); do
    local start end took
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    took=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  printf '%d.%03d s' $((best / 1000)) $((best % 1000))
}

echo "iconv -f CP932 -t UTF-16LE (whole program, best of $runs): $(best_of iconv -f CP932 -t UTF-16LE "$input")"
"$bench" --benchmark_filter='/100/' --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  2>/dev/null | grep -E 'Benchmark|_mean|_median'
