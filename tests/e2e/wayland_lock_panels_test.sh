#!/usr/bin/env bash
# The CAPS and NUM panels on Wayland, where no lock lights can be read: the
# program runs on a headless sway (wlroots), a keyboard of the
# virtual-keyboard protocol presses Caps Lock and Num Lock and tells the
# compositor the locked modifiers after each, as a desk keyboard's driver
# does, and the panels are read over the screen-reader bus. Skips where sway,
# the accessibility bus or Qt's Wayland platform cannot start here.
source "$(dirname "$0")/lib.sh"

py=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v sway >/dev/null || [ ! -x "$launcher" ] || ! command -v dbus-daemon >/dev/null ||
   [ ! -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
   ! "$py" -c "import gi; gi.require_version('Atspi', '2.0')" 2>/dev/null; then
  echo "SKIP: sway, qt6-wayland, at-spi2-core, dbus or python3-gi with Atspi is not installed"
  exit 77
fi

start_session_bus
# sway refuses to run as root: there it runs as nobody, in a runtime folder
# of its own; the program reaches its socket by path.
as_compositor_user=()
compositor_run=$E2E_TMP/sway-run
mkdir -p "$compositor_run" "$E2E_TMP/run" && chmod 700 "$compositor_run" "$E2E_TMP/run"
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: sway cannot run as root, and setpriv is missing"; exit 77; }
  as_compositor_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown 65534:65534 "$compositor_run"
  chmod 755 "$E2E_TMP"
fi
echo 'xwayland disable' >"$E2E_TMP/sway.conf"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$compositor_run" HOME="$compositor_run" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as_compositor_user[@]}" sway -c "$E2E_TMP/sway.conf" >"$E2E_TMP/sway.log" 2>&1 &
E2E_PIDS+=($!)
compositor_socket() { ls "$compositor_run"/wayland-* 2>/dev/null | grep -v '\.lock$' | head -n 1; }
wait_until 20 sh -c "ls '$compositor_run' | grep -qx 'wayland-[0-9]*'" ||
  { echo "SKIP: sway did not start headless: $(tail -1 "$E2E_TMP/sway.log")"; exit 77; }
export WAYLAND_DISPLAY=$(compositor_socket) XDG_RUNTIME_DIR=$E2E_TMP/run
unset DISPLAY

"$launcher" --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 20 dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress ||
  { echo "SKIP: the AT-SPI bus did not start: $(tail -1 "$E2E_TMP/atspi.log")"; exit 77; }

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=ja_JP.UTF-8 QT_QPA_PLATFORM=wayland "$KOROMI" >"$E2E_TMP/koromi.log" 2>&1 &
E2E_PIDS+=($!)
panels() { "$py" "$(dirname "$0")/atspi_lock_panels.py"; }
panels_are() { [ "$(panels)" = "$1" ]; }
wait_until 60 panels >/dev/null || fail "the program's panels did not appear on the screen-reader bus"
panels_are 'CAPS=off NUM=off' || fail "before any key the panels read '$(panels)'"

coproc keyboard { "$py" "$(dirname "$0")/wayland_keyboard.py" 2>"$E2E_TMP/keyboard.log"; }
E2E_PIDS+=($keyboard_PID)
# press KEYS: the keyboard sends them; the compositor has them when it answers.
press() {
  local reply=""
  echo "$*" >&"${keyboard[1]}"
  read -r -t 10 reply <&"${keyboard[0]}" || true
  [ "$reply" = sent ] || fail "the virtual keyboard could not send '$*': $(tail -1 "$E2E_TMP/keyboard.log")"
}
# The new window has the focus. A client can miss the first key after a new
# keyboard's keymap arrives: a letter goes first.
press x
while read -r keys expected; do
  press "$keys"
  wait_until 10 panels_are "$expected" || fail "after $keys the panels read '$(panels)', not '$expected'"
  echo "$keys: $expected"
done <<'STEPS'
caps CAPS=on NUM=off
num CAPS=on NUM=on
caps CAPS=off NUM=on
num CAPS=off NUM=off
STEPS
echo "PASS: the lock panels follow Caps Lock and Num Lock on Wayland"
