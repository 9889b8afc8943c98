#!/usr/bin/env bash
# The window manager asks the main window to close, three times, while a
# question of a running find-and-open search is up: the program stays until
# the question is answered, asks no further question and no save question
# over it, then exits once as usual, asking to save the modified document
# first.
source "$(dirname "$0")/lib.sh"

# The close request a window manager sends (WM_DELETE_WINDOW). xdotool can
# only destroy a window, and wmctrl asks a window manager, which Xvfb has
# not; so a few lines of Xlib send it.
sender="$E2E_TMP/send-close"
cc -x c -o "$sender" - -lX11 <<'EOF' || fail "cannot build the close sender"
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char **argv) {
  Display *d = XOpenDisplay(NULL);
  if (!d || argc != 2) return 1;
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = (Window)strtoul(argv[1], NULL, 0);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XCloseDisplay(d);
  return 0;
}
EOF

tree="$E2E_TMP/tree"
mkdir -p "$tree"
for name in a b c; do printf 'needle %s\r\n' "$name" >"$tree/$name.txt"; done

# prompt_window TITLE NOT_ID...: a shown window with that title, none of NOT_ID.
prompt_window() {
  local title=$1 id other; shift
  for id in $(xwininfo -root -tree | awk -v t="\"$title\":" 'index($0, t) {print $1}'); do
    for other in "$@"; do [ "$((id))" != "$((other))" ] || continue 2; done
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return 0; }
  done
  return 1
}
shown() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

start_x
cd "$tree"
start_koromi
type_text 'unsaved'          # the frame's first document, now modified
keys alt+f f
dialog=$(window_named '検索して開く' 60) || fail "no find-and-open dialog"
xdotool windowfocus --sync "$dialog"
keys Tab Tab Tab Tab
type_text 'needle'
keys Return

wait_until 60 prompt_window '検索して開く' "$dialog" || fail "no question for a matching file"
prompt=$(prompt_window '検索して開く' "$dialog")
for request in 1 2 3; do
  "$sender" "$FRAME" || fail "cannot send close request $request"
  # The request is taken while the question stays: the process and the
  # question are still there once the X server has handled it.
  xdpyinfo >/dev/null
  sleep 0.3
  kill -0 "$KOROMI_PID" || fail "the program ended under the question"
  shown "$prompt" || fail "the question went away without an answer"
  prompt_window 'ＫＯＲＯＭＩ' "$FRAME" >/dev/null && fail "a save question over the search's question"
done

xdotool windowfocus --sync "$prompt"
keys Escape                  # No
wait_until 60 sh -c "! xwininfo -id $prompt 2>/dev/null | grep -q IsViewable" || fail "question stayed"

# No question for the next matching file: the exit's save question instead.
wait_until 60 prompt_window 'ＫＯＲＯＭＩ' "$FRAME" || fail "no save question on the way out"
prompt_window '検索して開く' "$dialog" && fail "a further search question came"
save=$(prompt_window 'ＫＯＲＯＭＩ' "$FRAME")
sleep 0.5
prompt_window 'ＫＯＲＯＭＩ' "$FRAME" "$save" && fail "a second save question stacked over the first"
xdotool windowfocus --sync "$save"
keys Return                  # Yes: the untitled document asks where to go
saveas=$(window_named 'テキストファイルの保存' 60) || fail "no save dialog"
xdotool windowfocus --sync "$saveas"
target="$E2E_TMP/kept.txt"
type_text "$target"
keys Return
wait_for_file "$target" || fail "the modified document was not saved"
grep -q unsaved "$target" || fail "the saved file lacks the typed text"
wait_until 60 sh -c "! kill -0 $KOROMI_PID" || fail "the program did not exit"
