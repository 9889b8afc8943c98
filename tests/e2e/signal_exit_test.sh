#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT ask the program to end as its Exit item does:
# with nothing modified it ends at once with status 0; with a modified
# document the save prompt comes up, and the answer decides.
source "$(dirname "$0")/lib.sh"

two_prompts() { [ "$(prompts | wc -l)" -ge 2 ]; }

start_x

# Nothing modified: SIGTERM ends the program at once.
start_koromi
kill -TERM "$KOROMI_PID"
exits_with "$KOROMI_PID" 0

# Modified: SIGTERM brings the prompt up; Cancel keeps the program and the text.
start_koromi
type_text 'keep me'
kill -TERM "$KOROMI_PID"
wait_until 30 prompt_shown || fail "no save prompt after SIGTERM"
xdotool windowfocus --sync "$(prompts | head -n 1)"
keys Escape
wait_until 30 no_prompt || fail "the prompt stayed after Cancel"
ended "$KOROMI_PID" && fail "Cancel did not keep the program"
wait_until 30 copied_document_holds 'keep me' || fail "the text is gone after Cancel"

# SIGHUP asks again; a second signal meanwhile stacks no second prompt, and
# Yes saves through the save dialog, after which the program ends.
kill -HUP "$KOROMI_PID"
wait_until 30 prompt_shown || fail "no save prompt after SIGHUP"
kill -TERM "$KOROMI_PID"
# What must not happen can only be given a while to happen.
if wait_until 2 two_prompts; then fail "a second signal stacked a second prompt"; fi
xdotool windowfocus --sync "$(prompts | head -n 1)"
keys Return
dialog=$(window_named 'テキストファイルの保存' 60) || fail "no save dialog after Yes"
xdotool windowfocus --sync "$dialog"
target="$E2E_TMP/終了時.txt"
type_text "$target"
keys Return
exits_with "$KOROMI_PID" 0
[ "$(cat "$target")" = "$(printf 'keep me\r\n')" ] || fail "saved bytes differ: $(od -c "$target")"
