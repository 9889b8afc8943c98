#!/usr/bin/env bash
# The find-and-open dialog on a folder of 200,000 empty files under Xvfb:
# time to the first entries, to the full list, and the longest stall of the
# user-interface thread. The folder is kept in $KOROMI_BENCH_FOLDER
# (default /tmp/koromi-200k-files). Usage: bench/bench_findopen_fill.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: bench_findopen_fill.sh BUILD_DIR}
folder=${KOROMI_BENCH_FOLDER:-/tmp/koromi-200k-files}
bench=$build/bench/bench_findopen_fill
trap 'kill $xvfb 2>/dev/null || true' EXIT

Xvfb :95 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:95
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

[ -d "$folder" ] || "$bench" --write-folder="$folder"
ls -f "$folder" >/dev/null  # warm the directory cache
for run in 1 2 3; do
  echo "-- run $run"
  "$bench" "$folder"
done
