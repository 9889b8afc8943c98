#!/usr/bin/env bash
# Screen-reader look-ups (line, word, character at the caret) in 100 MB
# documents: ordinary lines of the Japanese corpus, and one line of
# double-byte text. Usage: bench/bench_longline_a11y.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: bench_longline_a11y.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=${KOROMI_CORPUS:-$root/../shared/corpus}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb :93 -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:93
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

: >"$tmp/lines.txt"
while [ "$(stat -c %s "$tmp/lines.txt")" -lt 100000000 ]; do
  cat "$corpus"/debian-reference.ja.cp932-crlf.txt >>"$tmp/lines.txt"
done
python3 -c "open('$tmp/one-line.txt', 'wb').write(('日本語の文章' * 8333334).encode('cp932'))"
for f in lines one-line; do
  printf '%-9s %4d MB: ' "$f" $(($(stat -c %s "$tmp/$f.txt") / 1000000))
  "$build/bench/bench_longline_a11y" "$tmp/$f.txt" 2>/dev/null | sed '2s/^/                  /'
done
