#!/usr/bin/env bash
# The printing benchmark on a real X server (Xvfb), as the program runs on
# the desktop, beside paps in the same run. The queue rows need a print
# queue (scripts/start-cups-pdf.sh). Usage: bench/bench_print.sh BUILD_DIR [FILTER]
set -euo pipefail
build=${1:?usage: bench_print.sh BUILD_DIR [FILTER]}
filter=${2:-.}
root=$(cd "$(dirname "$0")/.." && pwd)
export KOROMI_CORPUS=${KOROMI_CORPUS:-$root/../shared/corpus}
trap 'kill $xvfb 2>/dev/null || true' EXIT
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
read -r -t 20 n <&"$fd"
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb
"$build/bench/bench_print" --benchmark_filter="$filter"
