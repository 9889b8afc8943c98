#!/usr/bin/env bash
# Start-up and open-to-window times with peak memory, ＫＯＲＯＭＩ beside a bare
# Qt peer, in one run under Xvfb. Usage: bench/bench_window.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: bench_window.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT

Xvfb :93 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:93
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

for mb in 20 100; do
  : >"$tmp/$mb.txt"
  while [ "$(stat -c %s "$tmp/$mb.txt")" -lt $((mb * 1000000)) ]; do
    cat "$corpus"/debian-reference.ja.cp932-crlf.txt "$corpus"/debian-faq.ja.cp932-crlf.txt >>"$tmp/$mb.txt"
  done
done
cat "$tmp/20.txt" "$tmp/100.txt" >/dev/null  # warm the cache

bench=$build/bench/bench_window
for run in 1 2 3; do
  echo "-- run $run"
  "$bench" startup; "$bench" startup-bare
  for mb in 20 100; do
    echo "   $mb MB ($(stat -c %s "$tmp/$mb.txt") bytes):"
    "$bench" open "$tmp/$mb.txt"; "$bench" open-bare "$tmp/$mb.txt"
  done
done
