#!/usr/bin/env bash
# Type Japanese text, save it with Ctrl+S through the real save dialog, check
# the Shift-JIS bytes on disk, then open the file again and read it back.
source "$(dirname "$0")/lib.sh"

start_x
start_koromi

text='日本語のテキスト ABC'
type_text "$text"
keys ctrl+s
dialog=$(window_named 'テキストファイルの保存' 60) || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
target="$E2E_TMP/メモ.txt"
type_text "$target"
keys Return
wait_for_file "$target" || fail "nothing written to $target"

expected=$(printf '%s\r\n' "$text" | iconv -f UTF-8 -t CP932 | od -An -tx1)
actual=$(od -An -tx1 "$target")
[ "$expected" = "$actual" ] || fail "bytes on disk differ: $actual"

wait_until 60 window_gone 'テキストファイルの保存' || fail "save dialog stayed"
xdotool windowfocus --sync "$FRAME"
keys ctrl+o
dialog=$(window_named 'テキストファイルを開く' 60) || fail "no open dialog"
xdotool windowfocus --sync "$dialog"
type_text "$target"
keys Return
wait_until 60 window_gone 'テキストファイルを開く' || fail "open dialog stayed"
wait_until 30 copied_document_holds '日本語のテキスト ABC' || fail "reopened text not found: $(clipboard)"
