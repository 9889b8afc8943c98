#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*.cpp) with clang++ and runs each one
# for the given number of seconds (default 60). Fails on the first finding.
#   tools/run-fuzz.sh [seconds]      build directory: $KOROMI_FUZZ_BUILD or build-fuzz
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOROMI_FUZZ_BUILD:-$root/build-fuzz}
seeds=$root/../shared/corpus

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKOROMI_FUZZ=ON \
  -DKOROMI_TESTS=OFF -DKOROMI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

for src in "$root"/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  cmake --build "$build" --target "$name"
  corpus=$build/fuzz-corpus/$name
  artifacts=$build/fuzz-artifacts
  mkdir -p "$corpus" "$artifacts"
  # The small synthetic CP932 files make good first inputs where they exist.
  for seed in "$seeds"/cp932-*.txt; do
    [ -f "$seed" ] && cp -n "$seed" "$corpus/"
  done
  echo "== $name: $seconds s"
  "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$corpus"
done
