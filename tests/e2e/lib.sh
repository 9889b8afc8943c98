# Helpers for end-to-end tests: the real program in a real X server (Xvfb),
# driven with real key presses (xdotool). Every wait has a time limit; no
# test sleeps for a fixed time.
set -euo pipefail

KOROMI=${1:?usage: $0 path/to/koromi}
E2E_TMP=$(mktemp -d)
E2E_PIDS=()

e2e_cleanup() {
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# On failure: what the screen showed and what the program said, for the log.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    local shot="${TMPDIR:-/tmp}/koromi-e2e-$(basename "$0" .sh).png"
    import -window root "$shot" 2>/dev/null && echo "screen: $shot" >&2
    xwininfo -root -tree 2>/dev/null | grep -E '^ +0x' | head -n 20 >&2 || true
  fi
  [ -f "$E2E_TMP/koromi.log" ] && tail -n 20 "$E2E_TMP/koromi.log" >&2
  exit 1
}

# wait_until SECONDS COMMAND...: retries COMMAND until it succeeds.
wait_until() {
  local limit=$1; shift
  local deadline=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

start_x() {
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x900x24 -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  local n=""
  read -r -t 20 n <&"$fd" || fail "Xvfb did not start"
  export DISPLAY=":$n"
  wait_until 20 xdpyinfo || fail "X server :$n not answering"
  # A desktop always has a session bus; without one of the test's own, the
  # program would reach the developer's (portal, screen reader) or have
  # libdbus start one behind its back that outlives the test.
  [ -n "${E2E_BUS_STARTED:-}" ] || start_session_bus
  # Nor does it join the developer's X11 session; a test that needs a
  # session manager starts its own.
  unset SESSION_MANAGER
}

# start_koromi: the program with Japanese locale settings; waits for its frame.
# (E2E_RUN_AS, when set, is a command that runs it as another user.)
start_koromi() {
  LANG=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb ${E2E_RUN_AS[@]+"${E2E_RUN_AS[@]}"} "$KOROMI" >"$E2E_TMP/koromi.log" 2>&1 &
  KOROMI_PID=$!
  E2E_PIDS+=($KOROMI_PID)
  FRAME=$(window_named 'ＫＯＲＯＭＩ' 60) || fail "the frame did not appear"
  xdotool windowfocus --sync "$FRAME"
}

# window_named TITLE SECONDS: prints the id of a mapped window with exactly
# that title. (xdotool's name search cannot match non-Latin titles.)
window_named() {
  local title=$1 limit=${2:-60} id
  local deadline=$((SECONDS + limit))
  while :; do
    for id in $(xwininfo -root -tree | awk -v t="\"$title\":" 'index($0, t) {print $1}'); do
      if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "$id"
        return 0
      fi
    done
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

window_gone() { ! window_named "$1" 0 >/dev/null; }
# window_titled_gone PREFIX: no window whose title starts with PREFIX is shown
# (a dialog that shows its progress after its name).
window_titled_gone() {
  local id
  for id in $(xwininfo -root -tree | awk -v t="\"$1" 'index($0, t) {print $1}'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 1
  done
  return 0
}

# Whether the process has ended (a zombie counts: it waits for our wait).
ended() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
  [ -z "$state" ] || [[ $state == Z* ]]
}

# exits_with PID STATUS: the program ends within 30 s with that status.
exits_with() {
  wait_until 30 ended "$1" || fail "the program did not end"
  local status=0
  wait "$1" || status=$?
  [ "$status" -eq "$2" ] || fail "the program ended with status $status, not $2"
}

# The save prompt: a window titled like the frame that is not the frame.
prompts() {
  local id
  for id in $(xwininfo -root -tree | awk -v t='"ＫＯＲＯＭＩ":' 'index($0, t) {print $1}'); do
    [ $((id)) -eq $((FRAME)) ] && continue
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id"
  done
}
prompt_shown() { [ -n "$(prompts)" ]; }
no_prompt() { [ -z "$(prompts)" ]; }

# keys KEY...: presses keys in the focused window.
keys() { xdotool key --clearmodifiers --delay 30 "$@"; }
# type_text TEXT: types into the focused box. ASCII is typed as it stands.
# Other characters have no key on the keyboard, so xdotool binds each to a
# spare key for a moment, and a program that is slow to see the new binding
# can miss one; so such text replaces the box's whole content, is read back
# through the clipboard, and is typed again until it arrived.
type_text() {
  if LC_ALL=C grep -q '^[ -~]*$' <<<"$1"; then
    xdotool type --clearmodifiers --delay 20 -- "$1"
    return
  fi
  local try
  for try in 1 2 3 4 5; do
    keys ctrl+a
    xdotool type --clearmodifiers --delay 40 -- "$1"
    keys ctrl+a ctrl+c
    if wait_until 5 clipboard_is "$1"; then
      keys End
      return 0
    fi
  done
  fail "could not type: $1 (got: $(clipboard))"
}

clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# copied_document_holds TEXT: copies the active document's whole text and
# tells whether it holds TEXT. A window that has just opened takes the focus
# a moment later, so callers retry it with wait_until.
copied_document_holds() {
  xdotool windowfocus --sync "$FRAME"
  keys ctrl+a ctrl+c
  wait_until 2 sh -c 'xclip -selection clipboard -o | grep -qF -- "$1"' _ "$1"
}

wait_for_file() { wait_until "${2:-60}" test -s "$1"; }

clipboard() { xclip -selection clipboard -o 2>/dev/null; }

screenshot() { import -window root "$1"; }

# start_session_bus: a private D-Bus session for the test alone, ended with it
# (E2E_BUS_CONFIG, when set, names the bus's configuration file).
start_session_bus() {
  local address
  local config=--session
  [ -z "${E2E_BUS_CONFIG:-}" ] || config=--config-file=$E2E_BUS_CONFIG
  address=$(dbus-daemon "$config" --fork --print-address=1 --print-pid=2 2>"$E2E_TMP/dbus.pid") ||
    fail "no D-Bus session bus"
  export DBUS_SESSION_BUS_ADDRESS=$address
  E2E_BUS_STARTED=1
  E2E_PIDS+=($(cat "$E2E_TMP/dbus.pid"))
}

# bus_open_to_all_users: the private session bus, once started, lets every
# user in (for a peer that must run as nobody while the test runs as root),
# and the test's folder, where the bus listens, is open to them.
bus_open_to_all_users() {
  E2E_BUS_CONFIG=$E2E_TMP/bus.conf
  cat >"$E2E_BUS_CONFIG" <<BUS
<busconfig>
  <type>session</type>
  <listen>unix:dir=$E2E_TMP</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
BUS
  chmod 755 "$E2E_TMP"
}

# bus_name_owned NAME: someone owns NAME on the session bus (asked without
# starting the service that the bus would start for it).
bus_name_owned() {
  dbus-send --session --dest=org.freedesktop.DBus --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}
