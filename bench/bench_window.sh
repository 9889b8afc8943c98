#!/usr/bin/env bash
# Start-up and open-to-window times with peak memory, ＫＯＲＯＭＩ beside a bare
# Qt peer, in one run under Xvfb; start-up also beside FeatherPad when it is
# installed. Usage: bench/bench_window.sh BUILD_DIR [startup]   (RUNS, default 12)
#   startup: only the start-up runs (RUNS of each, alternating), then their medians
#   BEFORE=BINARY adds the start-up of another build's bench_window, as "before"
set -euo pipefail
build=${1:?usage: bench_window.sh BUILD_DIR [startup]}
only=${2:-}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
tmp=$(mktemp -d)
bus=
trap 'kill $xvfb $bus 2>/dev/null || true; rm -rf "$tmp"' EXIT

Xvfb :93 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:93
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
# A desktop has a session bus, which Qt asks at start-up (the menu bar, the
# accessibility bridge); without one libdbus starts one of its own in every
# program, which outlives the run.
export DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=2 2>"$tmp/bus.pid")
bus=$(cat "$tmp/bus.pid")

bench=$build/bench/bench_window
launch() { KOROMI_BENCH_LAUNCH_NS=$(date +%s%N) "$@" 2>/dev/null; }

# FeatherPad cannot report its idle state: this is the time until its
# window is mapped, a little before it is idle.
featherpad_startup() {
  local start end pid
  start=$(date +%s%N)
  featherpad --standalone "$tmp/empty.txt" >/dev/null 2>&1 & pid=$!
  until xdotool search --onlyvisible --pid $pid >/dev/null 2>&1; do
    kill -0 $pid 2>/dev/null || { echo "featherpad ended before its window showed"; return; }
  done
  end=$(date +%s%N)
  local peak
  peak=$(awk '/VmHWM/ {print int($2 / 1024)}' "/proc/$pid/status")
  kill $pid; wait $pid 2>/dev/null || true
  printf '%-14s %8.1f ms   peak %6d MiB   (window mapped)\n' featherpad "$(( (end - start) / 10000 ))e-2" "$peak"
}

: >"$tmp/empty.txt"
echo "-- start-up, ${RUNS:-12} runs each, alternating"
for run in $(seq "${RUNS:-12}"); do
  launch "$bench" startup; launch "$bench" startup-bare
  if [ -n "${BEFORE:-}" ]; then launch "$BEFORE" startup | sed 's/^startup /before  /'; fi
  if command -v featherpad >/dev/null; then featherpad_startup; fi
done | tee "$tmp/startup.txt"
median() { sort -n | awk '{v[NR] = $1} END {if (NR) print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "-- medians"
for name in startup startup-bare before featherpad; do
  grep -q "^$name " "$tmp/startup.txt" || continue
  ms=$(awk -v name=$name '$1 == name {print $2}' "$tmp/startup.txt" | median)
  peak=$(awk -v name=$name '$1 == name {for (i = 1; i < NF; i++) if ($i == "peak") print $(i + 1)}' "$tmp/startup.txt" | median)
  printf '%-14s %8s ms   peak %6s MiB\n' $name "$ms" "$peak"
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
