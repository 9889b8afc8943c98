#!/usr/bin/env bash
# One-line files beside files of the same size in ordinary lines of 80
# columns, each with a needle near its end: open to an idle window, Ctrl+End,
# one keystroke, Find of the needle, in one run under Xvfb.
# Usage: bench/bench_longline.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: bench_longline.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT

Xvfb :95 -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
export DISPLAY=:95
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

# Each file: `count` characters cycling through `units` (CP932), "needle" 1000
# before the end, in lines of `per_line` characters or in one line.
python3 - "$tmp" <<'PY'
import sys
tmp = sys.argv[1]
def write(name, units, count, per_line):
    body = ''.join(units[i % len(units)] for i in range(count - 1000))
    tail = ''.join(units[i % len(units)] for i in range(1000 - 6))
    text = body + 'needle' + tail
    if per_line:
        text = '\r\n'.join(text[i:i + per_line] for i in range(0, len(text), per_line))
    with open(f'{tmp}/{name}.txt', 'wb') as f:
        f.write(text.encode('cp932'))
for name, units, count in [('x-1MiB', 'x', 1 << 20), ('x-50MB', 'x', 50_000_000),
                           ('hex-20MB', '0123456789abcdef', 20_000_000), ('kana-25M', 'あ', 25_000_000)]:
    per_line = 40 if units == 'あ' else 80
    write(f'{name}-one-line', units, count, 0)
    write(f'{name}-lines', units, count, per_line)
PY
for run in 1 2; do
  echo "-- run $run"
  for name in x-1MiB x-50MB hex-20MB kana-25M; do
    for kind in one-line lines; do
      printf '   %-9s %-8s %6d KiB  ' "$name" "$kind" $(($(stat -c %s "$tmp/$name-$kind.txt") / 1024))
      "$build/bench/bench_longline" "$tmp/$name-$kind.txt" needle 2>/dev/null
    done
  done
done
