#!/usr/bin/env bash
# Takes the README's screenshots from the real program in Xvfb under a small
# window manager (openbox): the frame with two document windows, the Find
# dialog, a printed page, and the frame in a dark theme (through the qt6ct
# platform theme, Debian package qt6ct; skipped without it).
# Usage: tools/screenshots.sh path/to/koromi
source "$(dirname "$0")/../tests/e2e/lib.sh"
out=$(cd "$(dirname "$0")/.." && pwd)/docs
mkdir -p "$out"

# The printed page goes to the cups-pdf queue of scripts/start-cups-pdf.sh,
# by name: the machine's default printer may be another.
export PRINTER=KOROMI-PDF
start_x
openbox >/dev/null 2>&1 &
E2E_PIDS+=($!)
start_koromi
xdotool windowsize "$FRAME" 780 540
xdotool windowmove "$FRAME" 20 30
xdotool windowactivate --sync "$FRAME"
# Plain typing, line by line: a screenshot wants no read-back through the clipboard.
lines() { for l in "$@"; do xdotool type --delay 60 -- "$l"; keys Return; done; }
xdotool type --delay 60 -- "あ"; keys BackSpace  # the first bound key can be missed
lines "吾輩は猫である。名前はまだ無い。" "どこで生れたかとんと見当がつかぬ。" \
  "ＫＯＲＯＭＩ は Shift-JIS の文書をそのまま扱えます。"
keys ctrl+n
lines "メモ：会議は１０時から、第２会議室で。" "ｶﾀｶﾅ と ひらがな と ＡＢＣ を一括変換できます。"
keys alt+w h
crop() { sleep 1; import -window root -crop 820x600+0+0 "$1"; }  # let the screen settle
crop "$out/screenshot-frame.png"

keys ctrl+Home
keys ctrl+f
dialog=$(window_named '文字列の検索' 30) || fail "no Find dialog"
xdotool type --delay 60 -- "ひらがな"
keys Return
crop "$out/screenshot-find.png"
xdotool windowactivate --sync "$dialog"
keys Escape

# A printed page: "印刷(&P)..." through the print dialog on the KOROMI-PDF
# queue, rendered from its PDF.
pdfs=$HOME/PDF
before=$(ls "$pdfs" 2>/dev/null | sort || true)
xdotool windowactivate --sync "$FRAME"
keys alt+f p
printdialog=$(window_named '印刷' 30) || fail "no print dialog"
xdotool windowactivate --sync "$printdialog"
keys Return
new_pdf() { comm -13 <(echo "$before") <(ls "$pdfs" 2>/dev/null | sort) | grep '\.pdf$' | head -1; }
has_new_pdf() { [ -n "$(new_pdf)" ]; }
wait_until 60 has_new_pdf || fail "no printed page in $pdfs"
sleep 2  # cups-pdf finishes writing
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdfs/$(new_pdf)" "$out/screenshot-print"
# The dark theme: qt6ct's "darker" colours with the Fusion style.
if [ -d /usr/share/qt6ct/colors ]; then
  kill "$KOROMI_PID"
  wait_until 20 window_gone 'ＫＯＲＯＭＩ' || fail "the program did not end"
  mkdir -p "$E2E_TMP/config/qt6ct"
  printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
    >"$E2E_TMP/config/qt6ct/qt6ct.conf"
  QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$E2E_TMP/config" start_koromi
  xdotool windowsize "$FRAME" 780 540
  xdotool windowmove "$FRAME" 20 30
  xdotool windowactivate --sync "$FRAME"
  xdotool type --delay 60 -- "あ"; keys BackSpace
  lines "吾輩は猫である。名前はまだ無い。" "暗い配色でも、ツールバーの絵がはっきり見えます。"
  keys ctrl+n
  lines "メモ：会議は１０時から。"
  keys alt+w h
  crop "$out/screenshot-dark.png"
else
  echo "qt6ct is missing (apt-get install qt6ct): no dark-theme screenshot" >&2
fi
echo "screenshots in $out"
