#!/usr/bin/env bash
# CPU time of the process per real key press, from the presses to idle, in
# ＫＯＲＯＭＩ's document window and in a bare QPlainTextEdit, both 1000 × 700,
# in one run under Xvfb: a letter typed at the end of an empty, a 1 MB and a
# 100 MB document, and PageDown from its start; with the accessibility bridge
# inactive, and active (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) on a private AT-SPI
# bus with a client listening to text and caret events, as a screen reader
# does. Usage: bench/bench_keys.sh BUILD_DIR   (RUNS, PRESSES, BRIDGE=off|on|both)
set -euo pipefail
build=${1:?usage: bench_keys.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
presses=${PRESSES:-300}
tmp=$(mktemp -d)
bus_pids=()
trap 'kill $xvfb "${bus_pids[@]}" 2>/dev/null || true; rm -rf "$tmp"' EXIT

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

# A private session bus with the AT-SPI bus and a listening client.
start_bridge() {
  DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=2 2>"$tmp/bus.pid")
  export DBUS_SESSION_BUS_ADDRESS
  bus_pids+=($(cat "$tmp/bus.pid"))
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & bus_pids+=($!)
  /usr/bin/python3 -c "
import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi
l = Atspi.EventListener.new(lambda e: None)
for k in ('object:text-changed', 'object:text-caret-moved', 'object:text-selection-changed', 'focus:'):
    l.register(k)
Atspi.event_main()" & bus_pids+=($!)
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  sleep 1
}

bridges=${BRIDGE:-both}
[ "$bridges" = both ] && bridges="off on"
for bridge in $bridges; do
[ "$bridge" = on ] && start_bridge
for run in $(seq "${RUNS:-2}"); do
  echo "-- accessibility bridge $bridge, run $run ($presses presses each)"
  for doc in empty 1 100; do
    printf '   type at the end, %-6s koromi %s   bare %s\n' "$doc" \
      "$(measure koromi "$tmp/$doc.txt" a '')" "$(measure bare "$tmp/$doc.txt" a '')"
  done
  printf '   PageDown, 100 MB     koromi %s   bare %s\n' \
    "$(measure koromi "$tmp/100.txt" Next ctrl+Home)" "$(measure bare "$tmp/100.txt" Next ctrl+Home)"
done
done
