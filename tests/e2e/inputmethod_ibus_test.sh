#!/usr/bin/env bash
# A composition interrupted by a click, with IBus and its Japanese engines,
# in a private session and home folder under Xvfb. Qt commits what is
# composed when asked to; an engine that commits on a focus change (Mozc
# always, Anthy when set to) has IBus send the same text again a moment
# later over its bus. The document holds the composed text once with each;
# Qt's own line edit (the Find box) is shown beside it, and takes it twice
# with those. With Mozc, which reads the text around the caret, a selection
# is reconverted too. Skips what cannot be started or driven here.
source "$(dirname "$0")/lib.sh"

qt_plugin=/usr/lib/x86_64-linux-gnu/qt6/plugins/platforminputcontexts/libibusplatforminputcontextplugin.so
if ! command -v ibus-daemon >/dev/null || ! command -v ibus >/dev/null ||
   [ ! -x /usr/libexec/ibus-engine-anthy ] || [ ! -e "$qt_plugin" ] || ! command -v dbus-daemon >/dev/null; then
  echo "SKIP: ibus, ibus-anthy, Qt's IBus plug-in (libqt6gui6) or dbus is not installed"
  exit 77
fi

# Mozc refuses to run as root, and IBus lets only its own user in: as root,
# IBus, Mozc and the program run as nobody for Mozc, on a bus that lets both
# users in.
mozc_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  mozc_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  bus_open_to_all_users
fi

start_x
# IBus and its engines keep their settings under the test's own home; Anthy,
# a Python program, runs with Debian's python3 whatever else is on PATH.
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_CACHE_HOME=$E2E_TMP/home/.cache
export XDG_RUNTIME_DIR=$E2E_TMP/run GSETTINGS_BACKEND=keyfile PATH=/usr/bin:/bin:$PATH
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_CONFIG_HOME/mozc" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The engines' servers live on their own: the ones with this test's home go
# with the test.
end_engines() {
  local pid
  for pid in $(pgrep -f 'ibus-anthy/engine/main.py|/usr/lib/mozc/mozc_'); do
    tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -qx "HOME=$HOME" && kill "$pid" 2>/dev/null
  done
  return 0
}
trap 'end_engines; e2e_cleanup' EXIT

# engine_setting ENGINE FOCUS_OUT: Anthy in hiragana from the start, and on
# a focus change the composition dropped (0, its default) or committed (1);
# Mozc on from the start.
engine_setting() {
  printf '[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\nbehavior-on-focus-out=%s\n' "$2" \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
  printf 'engines {\n  name: "mozc-jp"\n  longname: "Mozc"\n  layout: "default"\n  rank: 80\n}\nactive_on_launch: True\n' \
    >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto"
}

as_ime=()
ime() { ${as_ime[@]+"${as_ime[@]}"} "$@"; }

engine_listed() { ime ibus list-engine 2>/dev/null | grep -q "^ *$1 - "; }
start_ibus() {
  rm -rf "$XDG_CONFIG_HOME/ibus"
  [ ${#as_ime[@]} -eq 0 ] || chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR"
  ime ibus-daemon --panel=disable --xim=false --replace >"$E2E_TMP/ibus.log" 2>&1 &
  IBUS_PID=$!
  E2E_PIDS+=($IBUS_PID)
  wait_until 20 engine_listed "$1" ||
    { echo "SKIP: IBus did not start with $1: $(tail -1 "$E2E_TMP/ibus.log")"; exit 77; }
}

# The document is modified: the program would ask whether to save it.
stop_ibus() {
  kill -KILL "$KOROMI_PID" 2>/dev/null
  kill "$IBUS_PID" 2>/dev/null
  wait "$KOROMI_PID" "$IBUS_PID" 2>/dev/null || true
  end_engines
}

engine_is() { [ "$(ime ibus engine 2>/dev/null)" = "$1" ]; }
use_engine() { ime ibus engine "$1" 2>/dev/null; wait_until 5 engine_is "$1"; }

# box_text: the focused box's text, read back with IBus out of the way.
box_text() {
  use_engine xkb:us::eng || fail "IBus would not switch back to the keyboard"
  echo -n | xclip -selection clipboard
  xdotool key --clearmodifiers ctrl+a ctrl+c
  wait_until 2 sh -c '[ -n "$(xclip -selection clipboard -o 2>/dev/null)" ]' || true
  clipboard
}

# compose WINDOW ENGINE KEYS...: types KEYS with ENGINE in the focused box of
# WINDOW until the composition shows there.
compose() {
  local window=$1 engine=$2 before
  shift 2
  use_engine "$engine" || { echo "SKIP: IBus would not switch to $engine"; exit 77; }
  before=$(import -window "$window" rgb:- | md5sum)
  xdotool type --delay 60 "$1"
  shift
  [ $# -eq 0 ] || xdotool key --delay 60 "$@"
  # The engine composes on its own time.
  wait_until 10 sh -c '[ "$(import -window "$1" rgb:- | md5sum)" != "$2" ]' _ "$window" "$before" ||
    { echo "SKIP: $engine showed no composition"; exit 77; }
}

# compose_and_click WINDOW ENGINE X Y: composes かな in the focused box,
# clicks at X, Y (in the same box, away from the composition) and prints
# the box's text once a second copy of the commit would have come.
compose_and_click() {
  compose "$1" "$2" kana
  xdotool mousemove "$3" "$4" click 1
  use_engine xkb:us::eng || fail "IBus would not switch back to the keyboard"
  wait_until 2 sh -c 'xdotool key --clearmodifiers ctrl+a ctrl+c;
    [ "$(xclip -selection clipboard -o 2>/dev/null)" = かなかな ]' || true
  box_text
}

geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}'
}

# Mozc reconverts the selection: it reads it from the text around the caret,
# offers its candidates (Henkan, and Henkan again for the second) and the
# one chosen replaces the selection.
reconverts() {
  xdotool windowfocus --sync "$FRAME"
  use_engine xkb:us::eng
  keys End
  compose "$FRAME" mozc-jp kanji space Return
  [ "$(box_text)" = かな感じ ] || { echo "SKIP: Mozc converted かんじ to '$(clipboard)'"; exit 77; }
  keys End shift+Left shift+Left
  compose "$FRAME" mozc-jp '' Henkan Henkan Return
  local text
  text=$(box_text)
  [ "$text" = かな漢字 ] || fail "reconverting the selected 感じ left '$text', not かな漢字"
  echo "Mozc: the selection 感じ reconverted to 漢字 in place"
}

export QT_IM_MODULE=ibus
for case in 'anthy 0' 'anthy 1' 'mozc-jp -'; do
  read -r engine focus_out <<<"$case"
  if [ "$engine" = mozc-jp ]; then
    [ -x /usr/lib/ibus-mozc/ibus-engine-mozc ] || { echo "(ibus-mozc is not installed: Mozc not tried)"; continue; }
    [ "$(id -u)" -ne 0 ] || [ ${#mozc_user[@]} -gt 0 ] || { echo "(Mozc cannot run as root here)"; continue; }
    as_ime=(${mozc_user[@]+"${mozc_user[@]}"})
    E2E_RUN_AS=(${mozc_user[@]+"${mozc_user[@]}"})
  fi
  engine_setting "$engine" "$focus_out"
  start_ibus "$engine"
  start_koromi
  read -r x y w h < <(geometry "$FRAME")
  in_view=$(compose_and_click "$FRAME" "$engine" $((x + w / 2)) $((y + h / 2)))
  # The Find box, a line edit of Qt's own, with the same input method.
  keys ctrl+f
  dialog=$(window_named '文字列の検索' 30) || fail "no Find dialog"
  xdotool windowfocus --sync "$dialog"
  use_engine xkb:us::eng
  keys ctrl+a BackSpace
  read -r x y w h < <(geometry "$dialog")
  in_line_edit=$(compose_and_click "$dialog" "$engine" $((x + w * 6 / 10)) $((y + h / 3)))
  echo "$case: the document holds '$in_view', Qt's line edit '$in_line_edit'"
  case "$in_line_edit" in
    かな|かなかな) ;;
    *) echo "SKIP: $engine composed nothing in Qt's line edit ('$in_line_edit')"; exit 77 ;;
  esac
  [ "$in_view" = かな ] || fail "with $case the document holds '$in_view', not かな"
  if [ "$engine" = mozc-jp ]; then
    keys Escape
    wait_until 10 window_gone '文字列の検索' || fail "the Find dialog stayed"
    reconverts
  fi
  stop_ibus
done
echo "PASS: the composition went in once with each engine and setting"
