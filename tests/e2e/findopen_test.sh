#!/usr/bin/env bash
# Find and open through the real dialog: start in a folder, type a Japanese
# search string, search the sub-folders too, accept both matching files and
# read the last one back from its window; the dialog is gone at the end.
source "$(dirname "$0")/lib.sh"

tree="$E2E_TMP/メモ帳"
mkdir -p "$tree/下書き"
printf '今日は晴れ。\r\n' | iconv -f UTF-8 -t CP932 >"$tree/日記.txt"
printf 'rain\r\n' >"$tree/other.txt"
printf '明日も晴れ。\r\n' | iconv -f UTF-8 -t CP932 >"$tree/下書き/予定.txt"

# prompt_window TITLE NOT_ID: a window with that title other than NOT_ID.
prompt_window() {
  local id
  for id in $(xwininfo -root -tree | awk -v t="\"$1\":" 'index($0, t) {print $1}'); do
    [ "$((id))" != "$(($2))" ] || continue
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
  done
  return 1
}

answer_yes() {
  local prompt
  wait_until 60 prompt_window '検索して開く' "$dialog" || fail "no question for a matching file"
  prompt=$(prompt_window '検索して開く' "$dialog")
  xdotool windowfocus --sync "$prompt"
  keys Return
  wait_until 60 sh -c "! xwininfo -id $prompt 2>/dev/null | grep -q IsViewable" || fail "question stayed"
}

start_x
cd "$tree"
start_koromi
keys alt+f f
dialog=$(window_named '検索して開く' 60) || fail "no find-and-open dialog"
xdotool windowfocus --sync "$dialog"
keys Tab Tab Tab Tab          # drive, folder and file lists, pattern: the search string
type_text '晴れ'
# Past the case box and both buttons to the sub-folder box, which comes last;
# Space checks it, Enter presses the default button.
keys Tab Tab Tab Tab space Return
answer_yes
answer_yes
wait_until 60 window_titled_gone '検索して開く' || fail "the dialog stayed after the search"

wait_until 30 copied_document_holds '明日も晴れ。' ||
  fail "the last accepted file is not the active document: $(clipboard)"
