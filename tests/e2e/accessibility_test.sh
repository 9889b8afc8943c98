#!/usr/bin/env bash
# What a screen reader (Orca) sees: the program on a private AT-SPI bus, read
# by a small AT-SPI client while xdotool types. The document view is a text
# object named after its document, with its text, caret, selection, line,
# word and character look-ups, events and EditableText; Shift+F10 opens its
# context menu. Skips where the accessibility bus cannot start here.
source "$(dirname "$0")/lib.sh"

py=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ] || ! "$py" -c "import gi; gi.require_version('Atspi', '2.0')" 2>/dev/null ||
   ! command -v dbus-daemon >/dev/null; then
  echo "SKIP: at-spi2-core, dbus or python3-gi with Atspi is not installed"
  exit 77
fi

start_x
"$launcher" --launch-immediately >"$E2E_TMP/atspi.log" 2>&1 &
E2E_PIDS+=($!)
wait_until 20 dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress ||
  { echo "SKIP: the AT-SPI bus did not start: $(tail -1 "$E2E_TMP/atspi.log")"; exit 77; }

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_koromi
"$py" "$(dirname "$0")/atspi_view.py" || fail "the screen reader's view of the document"
echo "PASS"
