#!/usr/bin/env bash
# A composition interrupted by a click, with the input method most Japanese
# desktops use: fcitx5 with Mozc, in a private D-Bus session under Xvfb. The
# program asks fcitx5 to commit, fcitx5 answers over the bus a moment later,
# and the document holds the composed text once, not twice. Skips where
# fcitx5 or Mozc cannot be started or driven here.
source "$(dirname "$0")/lib.sh"

if ! command -v fcitx5 >/dev/null || ! command -v fcitx5-remote >/dev/null ||
   [ ! -e /usr/lib/x86_64-linux-gnu/fcitx5/fcitx5-mozc.so ] || ! command -v dbus-daemon >/dev/null; then
  echo "SKIP: fcitx5, fcitx5-mozc or dbus is not installed"
  exit 77
fi

# Mozc's server refuses to run as root, so as root fcitx5 runs as nobody, on
# a bus that lets both users in.
as_ime_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: Mozc cannot run as root, and setpriv is missing"; exit 77; }
  as_ime_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  bus_open_to_all_users
fi
chmod 755 "$E2E_TMP"
# Mozc's server leaves fcitx5 to live on its own: the ones with this test's
# home go with the test.
end_mozc_servers() {
  local pid
  for pid in $(ps -o pid= -C mozc_server); do
    tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -qx "HOME=$E2E_TMP/home" && kill "$pid" 2>/dev/null
  done
  return 0
}

start_x
# fcitx5 and Mozc keep their settings under the test's own home.
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_DATA_HOME=$E2E_TMP/home/.local/share
export XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
[ ${#as_ime_user[@]} -eq 0 ] || chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR"
"${as_ime_user[@]}" fcitx5 --disable=all --enable=keyboard,mozc,dbus,dbusfrontend,fcitx4frontend,xcb >"$E2E_TMP/fcitx5.log" 2>&1 &
E2E_PIDS+=($!)
trap 'end_mozc_servers; e2e_cleanup' EXIT
wait_until 20 bus_name_owned org.fcitx.Fcitx5 ||
  { echo "SKIP: fcitx5 did not start: $(tail -1 "$E2E_TMP/fcitx5.log")"; exit 77; }

export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
start_koromi

# Mozc on, in hiragana: "kana" is composed as かな and not yet in the text.
fcitx5-remote -o
wait_until 5 sh -c '[ "$(fcitx5-remote)" = 2 ]' || keys ctrl+space  # fcitx5's own trigger key
wait_until 10 sh -c '[ "$(fcitx5-remote)" = 2 ]' ||
  { echo "SKIP: fcitx5 would not switch Mozc on: $(fcitx5-remote; tail -3 "$E2E_TMP/fcitx5.log")"; exit 77; }
[ "$(fcitx5-remote -n)" = mozc ] || { echo "SKIP: the active input method is $(fcitx5-remote -n), not mozc"; exit 77; }
before=$(import -window "$FRAME" rgb:- | md5sum)
xdotool type --delay 60 kana
# Mozc composes on its own time: the composition shows in the document.
wait_until 10 sh -c '[ "$(import -window "$1" rgb:- | md5sum)" != "$2" ]' _ "$FRAME" "$before" ||
  { echo "SKIP: Mozc showed no composition"; exit 77; }
# The click lands in the document, away from the composition.
read -r x y w h < <(xwininfo -id "$FRAME" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}')
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
fcitx5-remote -c  # Mozc off: the copy keys below reach the program as they are
# The input method's commit comes over the bus; a second one would come as fast.
document_text() {
  xdotool windowfocus --sync "$FRAME"
  keys ctrl+a ctrl+c
  clipboard
}
wait_until 10 sh -c '[ -n "$(xclip -selection clipboard -o 2>/dev/null)" ] || {
  xdotool key --clearmodifiers ctrl+a ctrl+c; false; }' || true
wait_until 2 sh -c '[ "$(xclip -selection clipboard -o 2>/dev/null)" = かなかな ] || {
  xdotool key --clearmodifiers ctrl+a ctrl+c; false; }' || true
text=$(document_text)
case "$text" in
  かな) echo "PASS: the composition went in once: $text" ;;
  かなかな) fail "the composition went in twice: $text" ;;
  kana|'') echo "SKIP: Mozc composed nothing here (the document holds '$text')"; exit 77 ;;
  *) fail "the document holds '$text', not かな" ;;
esac
