#!/usr/bin/env bash
# A composition interrupted by a click, with IBus and its Japanese engine
# Anthy, in a private session and home folder under Xvfb. Qt commits what is
# composed when asked to; an engine set to commit on a focus change (as
# Mozc always is) has IBus send the same text again a moment later over its
# bus. The document holds the composed text once with either setting; Qt's
# own line edit (the Find box) is shown beside it, and takes it twice with
# the second. Skips where IBus, Anthy or Qt's IBus plug-in is missing or
# cannot be driven here.
source "$(dirname "$0")/lib.sh"

qt_plugin=/usr/lib/x86_64-linux-gnu/qt6/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so
if ! command -v ibus-daemon >/dev/null || ! command -v ibus >/dev/null ||
   [ ! -x /usr/libexec/ibus-engine-anthy ] || [ ! -e "$qt_plugin" ] || ! command -v dbus-daemon >/dev/null; then
  echo "SKIP: ibus, ibus-anthy, Qt's IBus plug-in (libqt6gui6) or dbus is not installed"
  exit 77
fi

start_x
# IBus and Anthy keep their settings under the test's own home; the engine,
# a Python program, runs with Debian's python3 whatever else is on PATH.
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_CACHE_HOME=$E2E_TMP/home/.cache
export XDG_RUNTIME_DIR=$E2E_TMP/run GSETTINGS_BACKEND=keyfile PATH=/usr/bin:/bin:$PATH
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Anthy's engine lives on its own bus connection: the ones with this test's
# home go with the test.
end_anthy_engines() {
  local pid
  for pid in $(pgrep -f 'ibus-anthy/engine/main.py'); do
    tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -qx "HOME=$HOME" && kill "$pid" 2>/dev/null
  done
  return 0
}
trap 'end_anthy_engines; e2e_cleanup' EXIT

# anthy_setting FOCUS_OUT: hiragana from the start; on a focus change the
# composition is dropped (0, Anthy's default) or committed (1).
anthy_setting() {
  printf '[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\nbehavior-on-focus-out=%s\n' "$1" \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
}

start_ibus() {
  rm -rf "$XDG_CONFIG_HOME/ibus"
  ibus-daemon --panel=disable --xim=false --replace >"$E2E_TMP/ibus.log" 2>&1 &
  IBUS_PID=$!
  E2E_PIDS+=($IBUS_PID)
  wait_until 20 sh -c 'ibus list-engine | grep -q "anthy - "' ||
    { echo "SKIP: IBus did not start with Anthy: $(tail -1 "$E2E_TMP/ibus.log")"; exit 77; }
}

# The document is modified: the program would ask whether to save it.
stop_ibus() {
  kill -KILL "$KOROMI_PID" 2>/dev/null
  kill "$IBUS_PID" 2>/dev/null
  wait "$KOROMI_PID" "$IBUS_PID" 2>/dev/null || true
  end_anthy_engines
}

engine_is() { [ "$(ibus engine 2>/dev/null)" = "$1" ]; }
use_engine() { ibus engine "$1" 2>/dev/null; wait_until 5 engine_is "$1"; }

# compose_and_click WINDOW X Y: composes かな in the focused box of WINDOW,
# clicks at X, Y (in the same box, away from the composition) and prints
# the box's text after any late commit, read back with IBus out of the way.
compose_and_click() {
  local window=$1 before
  use_engine anthy || { echo "SKIP: IBus would not switch to Anthy"; exit 77; }
  before=$(import -window "$window" rgb:- | md5sum)
  xdotool type --delay 60 kana
  # Anthy composes on its own time: the composition shows in the box.
  wait_until 10 sh -c '[ "$(import -window "$1" rgb:- | md5sum)" != "$2" ]' _ "$window" "$before" ||
    { echo "SKIP: Anthy showed no composition"; exit 77; }
  xdotool mousemove "$2" "$3" click 1
  # IBus's own commit comes over its bus, a moment after the click.
  use_engine xkb:us::eng || fail "IBus would not switch back to the keyboard"
  echo -n | xclip -selection clipboard
  wait_until 2 sh -c 'xdotool key --clearmodifiers ctrl+a ctrl+c;
    [ "$(xclip -selection clipboard -o 2>/dev/null)" = かなかな ]' || true
  xdotool key --clearmodifiers ctrl+a ctrl+c
  wait_until 2 sh -c '[ -n "$(xclip -selection clipboard -o 2>/dev/null)" ]' || true
  clipboard
}

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}'
}

export QT_IM_MODULE=ibus
for focus_out in 0 1; do
  anthy_setting "$focus_out"
  start_ibus
  start_koromi
  read -r x y w h < <(geometry "$FRAME")
  in_view=$(compose_and_click "$FRAME" $((x + w / 2)) $((y + h / 2)))
  # The Find box, a line edit of Qt's own, with the same input method.
  keys ctrl+f
  dialog=$(window_named '文字列の検索' 30) || fail "no Find dialog"
  xdotool windowfocus --sync "$dialog"
  use_engine xkb:us::eng
  keys ctrl+a BackSpace
  read -r x y w h < <(geometry "$dialog")
  in_line_edit=$(compose_and_click "$dialog" $((x + w * 6 / 10)) $((y + h / 3)))
  echo "Anthy's focus-out setting $focus_out: the document holds '$in_view', Qt's line edit '$in_line_edit'"
  case "$in_line_edit" in
    かな|かなかな) ;;
    *) echo "SKIP: Anthy composed nothing in Qt's line edit ('$in_line_edit')"; exit 77 ;;
  esac
  [ "$in_view" = かな ] || fail "with Anthy's focus-out setting $focus_out the document holds '$in_view', not かな"
  stop_ibus
done
echo "PASS: the composition went in once with either setting"
