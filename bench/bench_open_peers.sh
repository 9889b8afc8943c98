#!/usr/bin/env bash
# Opening CP932 prose of 20, 100 and 500 MB and 1 GiB through each program's
# own route, in one run under Xvfb: ＫＯＲＯＭＩ through its open dialog (Ctrl+O,
# the path typed, Return), the bare QPlainTextEdit frame (bench_window
# bare-file), Kate and Geany from their command lines (told the encoding).
# Times to the first painted screen and to idle, and the peak memory, come
# from bench/peerwatch.py. A command-line launch counts the program's own
# start-up: the "empty" rows show it alone. Each size starts with the floor
# (bench_open_floor: read(), first touch of the text's memory, the decoder).
# Usage: bench/bench_open_peers.sh BUILD_DIR   (SIZES="20 100 500 1024", RUNS=1,
#   PEERS="koromi bare kate geany", KOROMI=binary, TIMEOUT=seconds per open,
#   BEFORE=binary adds the rows of another build, such as main's, to compare)
set -euo pipefail
build=${1:?usage: bench_open_peers.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
koromi=${KOROMI:-$build/koromi}
peers=${PEERS:-koromi bare kate geany}
[ -n "${BEFORE:-}" ] && peers="before $peers"
export TIMEOUT=${TIMEOUT:-300}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT

Xvfb :96 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:96 LANG=ja_JP.UTF-8
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

# Whole copies of the corpus prose up to each size (1024: 1 GiB).
: >"$tmp/empty.txt"
: >"$tmp/base.txt"
while [ "$(stat -c %s "$tmp/base.txt")" -lt 20000000 ]; do
  cat "$corpus"/debian-reference.ja.cp932-crlf.txt "$corpus"/debian-faq.ja.cp932-crlf.txt >>"$tmp/base.txt"
done
sizes=${SIZES:-20 100 500 1024}
for mb in $sizes; do
  want=$((mb * 1000000)); [ "$mb" = 1024 ] && want=$((1 << 30))
  : >"$tmp/$mb.txt"
  while [ "$(stat -c %s "$tmp/$mb.txt")" -lt $want ]; do cat "$tmp/base.txt" >>"$tmp/$mb.txt"; done
done
rm "$tmp/base.txt"

mkdir -p "$tmp/geany"
printf '[geany]\npref_editor_default_open_encoding=CP932\n' >"$tmp/geany/geany.conf"
watch="$root/bench/peerwatch.py"
open_with() {  # PEER FILE
  case $1 in
    koromi) "$watch" open-dialog koromi "$2" -- "$koromi" ;;
    before) "$watch" open-dialog before "$2" -- "$BEFORE" ;;
    bare) "$watch" open-arg bare "$2" -- "$build/bench/bench_window" bare-file ;;
    kate) "$watch" open-arg kate "$2" -- kate -n -e Shift-JIS ;;
    geany) "$watch" open-arg geany "$2" -- geany -c "$tmp/geany" -i ;;
  esac || echo "$1: no result"
}

# A typed path the dialog did not take leaves the program empty: a peak
# below half the file's size is no open, and that row is measured again.
open_checked() {  # PEER FILE
  local line tries=0 least=$(( $(stat -c %s "$2") / 2097152 ))
  while :; do
    line=$(open_with "$1" "$2")
    tries=$((tries + 1))
    if [ "$(awk '{print $(NF - 1)}' <<<"$line")" -ge "$least" ] 2>/dev/null || [ $tries -ge 3 ]; then break; fi
  done
  echo "$line$([ $tries -gt 1 ] && echo "   (try $tries)")"
}

for run in $(seq "${RUNS:-1}"); do
  echo "-- run $run"
  for mb in empty $sizes; do
    echo "   $mb ($(stat -c %s "$tmp/$mb.txt") bytes):"
    cat "$tmp/$mb.txt" >/dev/null  # from the page cache, as for every peer
    [ "$mb" != empty ] && "$build/bench/bench_open_floor" "$tmp/$mb.txt"
    for peer in $peers; do
      if [ "$mb" = empty ] && { [ "$peer" = koromi ] || [ "$peer" = before ]; }; then continue; fi
      open_checked "$peer" "$tmp/$mb.txt"
    done
  done
done
