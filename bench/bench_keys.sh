#!/usr/bin/env bash
# CPU time of the process per real key press, from the presses to idle, in
# ＫＯＲＯＭＩ's document window and in a bare QPlainTextEdit, both 1000 × 700,
# in one run under Xvfb: a letter typed at the end of an empty, a 1 MB and a
# 100 MB document, and PageDown from its start. Usage: bench/bench_keys.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: bench_keys.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
presses=${PRESSES:-300}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT

Xvfb :94 -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:94
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

: >"$tmp/empty.txt"
for mb in 1 100; do
  : >"$tmp/$mb.txt"
  while [ "$(stat -c %s "$tmp/$mb.txt")" -lt $((mb * 1000000)) ]; do
    cat "$corpus"/debian-reference.ja.cp932-crlf.txt "$corpus"/debian-faq.ja.cp932-crlf.txt >>"$tmp/$mb.txt"
  done
done

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Waits until the process has used no CPU for half a second.
wait_idle() {
  local before after
  after=$(cpu_ticks "$1")
  while :; do
    before=$after; sleep 0.5; after=$(cpu_ticks "$1")
    [ "$before" = "$after" ] && return
  done
}

# measure MODE FILE KEY START: ms of CPU per press of KEY
measure() {
  local mode=$1 file=$2 key=$3 start=$4
  "$build/bench/bench_keys" "$mode" "$file" >"$tmp/out" 2>/dev/null & local pid=$!
  until grep -q ready "$tmp/out" 2>/dev/null; do sleep 0.1; done
  wait_idle $pid
  local win
  win=$(xdotool search --sync --onlyvisible --pid $pid | tail -1)
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  [ -n "$start" ] && xdotool key $start && wait_idle $pid
  local t0 t1 hz
  hz=$(getconf CLK_TCK)
  t0=$(cpu_ticks $pid)
  for _ in $(seq "$presses"); do xdotool key "$key"; done
  wait_idle $pid
  t1=$(cpu_ticks $pid)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v d=$((t1 - t0)) -v hz="$hz" -v n="$presses" 'BEGIN { printf "%6.2f ms", d * 1000 / hz / n }'
}

for run in 1 2; do
  echo "-- run $run ($presses presses each)"
  for doc in empty 1 100; do
    printf '   type at the end, %-6s koromi %s   bare %s\n' "$doc" \
      "$(measure koromi "$tmp/$doc.txt" a '')" "$(measure bare "$tmp/$doc.txt" a '')"
  done
  printf '   PageDown, 100 MB     koromi %s   bare %s\n' \
    "$(measure koromi "$tmp/100.txt" Next ctrl+Home)" "$(measure bare "$tmp/100.txt" Next ctrl+Home)"
done
