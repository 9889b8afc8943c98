#!/usr/bin/env bash
# Start-up and open-to-window times with peak memory, ＫＯＲＯＭＩ beside a bare
# Qt peer, in one run under Xvfb; start-up also beside FeatherPad when it is
# installed. Usage: bench/bench_window.sh BUILD_DIR [startup]   (RUNS, default 10)
#   startup: only the start-up runs (RUNS of each, alternating)
set -euo pipefail
build=${1:?usage: bench_window.sh BUILD_DIR [startup]}
only=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT

Xvfb :93 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:93
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

bench=$build/bench/bench_window
launch() { KOROMI_BENCH_LAUNCH_NS=$(date +%s%N) "$@" 2>/dev/null; }

# FeatherPad cannot report its idle state: this is the time until its
# window is mapped, a little before it is idle.
featherpad_startup() {
  local start end pid
  start=$(date +%s%N)
  featherpad --standalone "$tmp/empty.txt" >/dev/null 2>&1 & pid=$!
  until xdotool search --onlyvisible --pid $pid >/dev/null 2>&1; do :; done
  end=$(date +%s%N)
  local peak
  peak=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
  kill $pid; wait $pid 2>/dev/null || true
  printf '%-14s %8.1f ms   peak %6d MiB   (window mapped)\n' featherpad "$(( (end - start) / 10000 ))e-2" "$peak"
}

: >"$tmp/empty.txt"
echo "-- start-up, ${RUNS:-10} runs each, alternating"
for run in $(seq "${RUNS:-10}"); do
  launch "$bench" startup; launch "$bench" startup-bare
  if command -v featherpad >/dev/null; then featherpad_startup; fi
done
[ "$only" = startup ] && exit 0

for mb in 20 100; do
  : >"$tmp/$mb.txt"
  while [ "$(stat -c %s "$tmp/$mb.txt")" -lt $((mb * 1000000)) ]; do
    cat "$corpus"/debian-reference.ja.cp932-crlf.txt "$corpus"/debian-faq.ja.cp932-crlf.txt >>"$tmp/$mb.txt"
  done
done
cat "$tmp/20.txt" "$tmp/100.txt" >/dev/null  # warm the cache

for run in 1 2 3; do
  echo "-- run $run"
  for mb in 20 100; do
    echo "   $mb MB ($(stat -c %s "$tmp/$mb.txt") bytes):"
    "$bench" open "$tmp/$mb.txt"; "$bench" open-bare "$tmp/$mb.txt"
  done
done
