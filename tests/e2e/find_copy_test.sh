#!/usr/bin/env bash
# Type a text, find a word with Ctrl+F and Enter (in other case, which the
# default comparison ignores), then copy the match with Ctrl+C: the clipboard
# holds exactly the word as it stands in the document.
source "$(dirname "$0")/lib.sh"

start_x
start_koromi

type_text 'alpha beta gamma delta'
keys ctrl+f
dialog=$(window_named '文字列の検索' 60) || fail "no Find dialog"
xdotool windowfocus --sync "$dialog"
type_text 'GAMMA'
keys Return
# The search hands the keyboard focus back to the document window.
focus_left_dialog() { [ "$(xdotool getwindowfocus)" != "$((dialog))" ]; }
wait_until 30 focus_left_dialog || fail "the focus stayed in the Find dialog"
keys ctrl+c
wait_until 30 sh -c "[ \"\$(xclip -selection clipboard -o)\" = gamma ]" ||
  fail "clipboard holds '$(clipboard)', not the match 'gamma'"
window_named '文字列の検索' 0 >/dev/null || fail "the Find dialog closed on its own"
