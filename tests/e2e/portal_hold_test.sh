#!/usr/bin/env bash
# The hold on log-out through the desktop portal, with the real program on a
# private session bus where a stand-in portal of ours logs every call: typing
# takes the hold (log-out flag, Japanese reason), saving gives it up, and
# SIGTERM with nothing modified then ends the program at once.
source "$(dirname "$0")/lib.sh"

if ! command -v dbus-daemon >/dev/null || ! /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null; then
  echo "SKIP: needs dbus-daemon and python3-dbus with python3-gi"
  exit 77
fi

cat >"$E2E_TMP/portal.py" <<'PY'
import sys
import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

log = open(sys.argv[1], "a", buffering=1)
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()

class Request(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Request", in_signature="", out_signature="")
    def Close(self):
        log.write("Close %s\n" % self._object_path)
        self.remove_from_connection()

class Portal(dbus.service.Object):
    made = 0

    @dbus.service.method("org.freedesktop.portal.Inhibit", in_signature="sua{sv}", out_signature="o")
    def Inhibit(self, window, flags, options):
        Portal.made += 1
        path = "/org/freedesktop/portal/desktop/request/koromi/%d" % Portal.made
        Request(bus, path)
        log.write("Inhibit %s flags=%d reason=%s\n" % (path, flags, options.get("reason", "")))
        return dbus.ObjectPath(path)

name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
Portal(bus, "/org/freedesktop/portal/desktop")
log.write("ready\n")
GLib.MainLoop().run()
PY

mapfile -t bus < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
[ ${#bus[@]} -eq 2 ] || fail "no private session bus"
E2E_PIDS+=("${bus[1]}")
export DBUS_SESSION_BUS_ADDRESS=${bus[0]}
E2E_BUS_STARTED=1
log="$E2E_TMP/portal.log"
/usr/bin/python3 "$E2E_TMP/portal.py" "$log" &
E2E_PIDS+=($!)
wait_until 30 grep -q '^ready$' "$log" || fail "the stand-in portal did not start"

start_x
start_koromi
grep -q '^Inhibit' "$log" && fail "an unmodified document took a hold"

type_text 'hold log-out'
wait_until 30 grep -q '^Inhibit .* flags=1 reason=保存されていない文書があります$' "$log" ||
  fail "no hold taken: $(cat "$log")"
handle=$(awk '/^Inhibit/ {print $2; exit}' "$log")

keys ctrl+s
dialog=$(window_named 'テキストファイルの保存' 60) || fail "no save dialog"
xdotool windowfocus --sync "$dialog"
type_text "$E2E_TMP/hold.txt"
keys Return
wait_for_file "$E2E_TMP/hold.txt" || fail "nothing saved"
wait_until 30 grep -qx "Close $handle" "$log" || fail "the hold was not given up: $(cat "$log")"

kill -TERM "$KOROMI_PID"
wait_until 30 ended "$KOROMI_PID" || fail "SIGTERM did not end the program"
status=0
wait "$KOROMI_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
