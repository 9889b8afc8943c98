#!/usr/bin/env bash
# Saving a 100 MB document after one edit, through the user's route, beside
# Geany in one run under Xvfb: the file opened (ＫＯＲＯＭＩ through its open
# dialog, Geany from its command line), a letter typed at the start, Ctrl+S;
# the time from the key press to the new file on disk and to idle, and the
# peak memory (bench/peerwatch.py). The same text in CP932 and in UTF-8
# (Geany told the CP932 file's encoding in its own settings).
# Usage: bench/bench_save_peers.sh BUILD_DIR   (RUNS, default 5; KOROMI=binary;
#   BEFORE=binary adds the rows of another build, such as main's, to compare)
set -euo pipefail
build=${1:?usage: bench_save_peers.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
koromi=${KOROMI:-$build/koromi}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT

Xvfb :95 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:95 LANG=ja_JP.UTF-8
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

: >"$tmp/cp932.txt"
while [ "$(stat -c %s "$tmp/cp932.txt")" -lt 100000000 ]; do
  cat "$corpus"/debian-reference.ja.cp932-crlf.txt "$corpus"/debian-faq.ja.cp932-crlf.txt >>"$tmp/cp932.txt"
done
# the same text in UTF-8, cut after the last line that fits in 100 MB
/usr/bin/python3 -c '
import sys
text = open(sys.argv[1], "rb").read().decode("cp932").encode("utf-8")
open(sys.argv[2], "wb").write(text[:text.rindex(b"\r\n", 0, 100_000_000) + 2])' "$tmp/cp932.txt" "$tmp/utf8.txt"

# Geany's settings: the CP932 file's encoding, else Geany's own defaults.
for form in cp932 utf8; do
  mkdir -p "$tmp/geany-$form"
  [ "$form" = cp932 ] && printf '[geany]\npref_editor_default_open_encoding=CP932\n' >"$tmp/geany-$form/geany.conf"
done

watch=("$root/bench/peerwatch.py" save)
for run in $(seq "${RUNS:-5}"); do
  echo "-- run $run"
  for form in cp932 utf8; do
    echo "   $form ($(stat -c %s "$tmp/$form.txt") bytes):"
    cp "$tmp/$form.txt" "$tmp/work.txt"
    "${watch[@]}" koromi "$tmp/work.txt" dialog -- "$koromi"
    if [ -n "${BEFORE:-}" ]; then
      cp "$tmp/$form.txt" "$tmp/work.txt"
      "${watch[@]}" before "$tmp/work.txt" dialog -- "$BEFORE"
    fi
    cp "$tmp/$form.txt" "$tmp/work.txt"
    "${watch[@]}" geany "$tmp/work.txt" arg -- geany -c "$tmp/geany-$form" -i
  done
done
