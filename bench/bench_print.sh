#!/usr/bin/env bash
# The printing benchmark on a real X server (Xvfb), as the program runs on
# the desktop, beside paps in the same run. The queue rows need a print
# queue (scripts/start-cups-pdf.sh).
#
#   bench/bench_print.sh BUILD_DIR [FILTER]   the rows of bench_print
#   bench/bench_print.sh BUILD_DIR --app MB   the program itself: a file of
#       MB megabytes of corpus prose opened with Ctrl+O and printed with the
#       toolbar's button to the default queue; the time runs from the
#       progress dialog's appearance to its end.
set -euo pipefail
build=${1:?usage: bench_print.sh BUILD_DIR [FILTER | --app MB]}
root=$(cd "$(dirname "$0")/.." && pwd)
export KOROMI_CORPUS=${KOROMI_CORPUS:-$root/../shared/corpus}

if [ "${2:-}" = "--app" ]; then
  mb=${3:?megabytes}
  source "$root/tests/e2e/lib.sh" "$build/koromi"
  file=$E2E_TMP/prose-$mb.txt
  : >"$file"
  while [ "$(stat -c %s "$file")" -lt $((mb * 1048576)) ]; do
    cat "$KOROMI_CORPUS"/debian-reference.ja.cp932-crlf.txt "$KOROMI_CORPUS"/debian-faq.ja.cp932-crlf.txt >>"$file"
  done
  start_x
  start_koromi
  keys ctrl+o
  dialog=$(window_named 'テキストファイルを開く' 60) || fail "no open dialog"
  xdotool windowfocus --sync "$dialog"
  type_text "$file"
  keys Return
  wait_until 60 window_gone 'テキストファイルを開く' || fail "open dialog stayed"
  eval "$(xdotool getwindowgeometry --shell "$FRAME")"
  xdotool mousemove --sync $((X + 97)) $((Y + 33)) click 1
  window_named '印刷中' 600 >/dev/null || fail "no progress dialog"
  start=$(date +%s.%N)
  wait_until 900 window_gone '印刷中' || fail "the job did not end"
  end=$(date +%s.%N)
  echo "program, toolbar to the default queue, $mb MB: $(echo "$end - $start" | bc) s," \
    "peak $(awk '/VmHWM/ {print $2 / 1024 " MiB"}' /proc/$KOROMI_PID/status)"
  exit 0
fi

filter=${2:-.}
trap 'kill $xvfb 2>/dev/null || true' EXIT
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
read -r -t 20 n <&"$fd"
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb
"$build/bench/bench_print" --benchmark_filter="$filter"
