#!/usr/bin/env bash
# The X11 selection, as every program on this desktop uses it: text selected
# with Shift+keys or the mouse is offered as PRIMARY (xclip reads it), and a
# middle click pastes PRIMARY at the point clicked, with CR LF for each LF.
source "$(dirname "$0")/lib.sh"

start_x
start_koromi
primary() { xclip -selection primary -o 2>/dev/null; }
primary_is() { [ "$(primary)" = "$1" ]; }

type_text 'hello world'
keys shift+Home
wait_until 5 primary_is 'hello world' || fail "Shift+Home offered '$(primary)' as PRIMARY"
echo "Shift+keys: PRIMARY holds the selection"

# A drag with the mouse over the start of the line.
read -r x y < <(xwininfo -id "$FRAME" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  END {print x, y}')
keys End
echo -n other | xclip -selection primary -quiet &  # so that only a drag can make it 'hello world'
E2E_PIDS+=($!)
wait_until 5 primary_is other || fail "xclip could not offer PRIMARY"
# The document's first line sits under the menu bar, toolbar and title bar:
# found from where the caret's line is drawn, by dragging until a word is offered.
found=""
for dy in $(seq 60 4 200); do
  xdotool mousemove $((x + 12)) $((y + dy)) mousedown 1 mousemove $((x + 150)) $((y + dy)) mouseup 1
  if wait_until 1 primary_is 'hello world'; then found=$dy; break; fi
done
[ -n "$found" ] || fail "a drag over the text offered nothing as PRIMARY ('$(primary)')"
echo "mouse: PRIMARY holds the dragged selection"

# PRIMARY from another program, pasted by a middle click behind the text.
printf 'A\nB' | xclip -selection primary -quiet &
E2E_PIDS+=($!)
wait_until 5 primary_is $'A\nB' || fail "xclip could not offer PRIMARY"
xdotool mousemove $((x + 150)) $((y + found)) click 2
exact() { xclip -selection clipboard -t application/x-koromi-text -o 2>/dev/null | iconv -f UTF-16LE -t UTF-8; }
holds_pasted() {
  xdotool windowfocus --sync "$FRAME"
  keys ctrl+a ctrl+c
  [ "$(exact | od -An -c | tr -s ' ')" = "$(printf 'hello worldA\r\nB' | od -An -c | tr -s ' ')" ]
}
wait_until 10 holds_pasted || fail "the middle click left '$(exact | od -c | head -3)'"
echo "PASS: a middle click pastes PRIMARY at the point, with CR LF"
