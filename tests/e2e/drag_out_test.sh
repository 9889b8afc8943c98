#!/usr/bin/env bash
# A selection dragged from the document to a window of another toolkit (GTK 3)
# over XDND: the drop holds the selected text as Copy gives it (Japanese
# text, LF for each CR LF), and the document keeps its text. Skips where
# python3-gi with GTK 3 is missing.
source "$(dirname "$0")/lib.sh"

py=/usr/bin/python3
if ! "$py" -c "import gi; gi.require_version('Gtk', '3.0')" 2>/dev/null; then
  echo "SKIP: python3-gi with GTK 3 (gir1.2-gtk-3.0) is not installed"
  exit 77
fi

start_x
start_koromi
# The drop target stands beside the frame, clear of it.
"$py" "$(dirname "$0")/gtk_drop_target.py" 700 100 >"$E2E_TMP/drops" 2>"$E2E_TMP/gtk.log" &
E2E_PIDS+=($!)
target=$(window_named 'drop target' 30) || fail "the GTK window did not appear: $(tail -1 "$E2E_TMP/gtk.log")"
xdotool windowfocus --sync "$FRAME"

# The text goes in by Paste, which gives each LF a CR LF in the document.
text=$'日本語の文\n二行目'
printf %s "$text" | xclip -selection clipboard -quiet &
E2E_PIDS+=($!)
wait_until 5 clipboard_is "$text" || fail "xclip could not offer the clipboard"
keys ctrl+v
wait_until 10 copied_document_holds "$text" || fail "Paste left '$(clipboard)' in the document"
selected() { xclip -selection primary -o 2>/dev/null; }
# The document's first line sits under the menu bar, toolbar and the
# window's title bar: found by clicking down the window until Home and
# Shift+End select the first line. (Clicks far enough apart that none makes a
# double click, and no press drags the document window away.)
read -r x y < <(xwininfo -id "$FRAME" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  END {print x, y}')
found=""
for dy in $(seq 48 8 200); do
  xdotool mousemove $((x + 16)) $((y + dy)) click 1
  keys Home shift+End
  if wait_until 1 sh -c '[ "$(xclip -selection primary -o 2>/dev/null)" = 日本語の文 ]'; then found=$dy; break; fi
done
[ -n "$found" ] || fail "no click found the first line ('$(selected)')"
keys ctrl+a
keys ctrl+c
wait_until 5 clipboard_is "$text" || fail "Copy gave '$(clipboard)'"
copied=$(clipboard)

# Press on the selection, move across to the other window step by step (XDND
# follows the pointer) and let go there.
read -r tx ty tw th < <(xwininfo -id "$target" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}')
# (Away from the last click, so that the press makes no double click.)
from_x=$((x + 40)) from_y=$((y + found))
to_x=$((tx + tw / 2)) to_y=$((ty + th / 2))
xdotool mousemove --sync "$from_x" "$from_y" mousedown 1
for step in $(seq 1 20); do
  xdotool mousemove --sync $((from_x + (to_x - from_x) * step / 20)) $((from_y + (to_y - from_y) * step / 20))
done
# The window answers the drag's first move over it; it is let go after that.
step=0
until grep -qx over "$E2E_TMP/drops"; do
  [ $((step += 1)) -le 50 ] || fail "the drag never reached the GTK window"
  xdotool mousemove --sync $((to_x + step % 2 + 1)) "$to_y"
  sleep 0.1
done
xdotool mousemove --sync $((to_x + 5)) "$to_y" mouseup 1
drop() { grep -v -x -e shown -e over "$E2E_TMP/drops" | head -n 1; }
wait_until 10 sh -c '[ -n "$(grep -v -x -e shown -e over "$1")" ]' _ "$E2E_TMP/drops" ||
  fail "nothing was dropped on the GTK window ($(tail -1 "$E2E_TMP/gtk.log"))"
dropped=$("$py" -c 'import json, sys; print(json.loads(sys.argv[1]), end="")' "$(drop)")
[ "$dropped" = "$copied" ] || fail "the drop held $(drop), where Copy gives $(printf %q "$copied")"
echo "the drop holds $(drop), as Copy gives it"
wait_until 10 copied_document_holds "$text" || fail "the document lost its text: '$(clipboard)'"
[ "$(clipboard)" = "$text" ] || fail "the document holds '$(clipboard)' after the drag"
echo "PASS: a selection dragged to a GTK window arrives there as copied, and stays"
