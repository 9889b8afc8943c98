#!/usr/bin/env bash
# Takes the README's screenshots from the real program in Xvfb under a small
# window manager (openbox): the frame with two document windows, the Find
# dialog, and a printed page. Usage: tools/screenshots.sh path/to/koromi
source "$(dirname "$0")/../tests/e2e/lib.sh"
out=$(cd "$(dirname "$0")/.." && pwd)/docs
mkdir -p "$out"

start_x
openbox >/dev/null 2>&1 &
E2E_PIDS+=($!)
start_koromi
xdotool windowsize "$FRAME" 780 540
xdotool windowmove "$FRAME" 20 30
xdotool windowactivate --sync "$FRAME"
type_text "吾輩は猫である。名前はまだ無い。"; keys Return
type_text "どこで生れたかとんと見当がつかぬ。"; keys Return
type_text "ＫＯＲＯＭＩ は Shift-JIS の文書をそのまま扱えます。"
keys ctrl+n
type_text "メモ：会議は１０時から、第２会議室で。"; keys Return
type_text "ｶﾀｶﾅ と ひらがな と ＡＢＣ を一括変換できます。"
keys alt+w h
crop() { import -window root -crop 820x600+0+0 "$1"; }
wait_until 10 true
crop "$out/screenshot-frame.png"

keys ctrl+Home
keys ctrl+f
dialog=$(window_named '文字列の検索' 30) || fail "no Find dialog"
type_text "ひらがな"
crop "$out/screenshot-find.png"
echo "screenshots in $out"
