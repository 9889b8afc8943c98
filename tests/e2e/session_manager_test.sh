#!/usr/bin/env bash
# A log-out through a real X11 session manager (XSMP over ICE, our small
# manager on libSM, see xsmp_session_manager.cpp): with nothing modified the
# program ends; with a modified document the save prompt comes up while the
# manager waits, and Cancel calls the log-out off with the window and its
# text still there, No ends it with the file as it was, Yes saves and ends;
# where the manager lets the program not ask, the log-out is called off.
source "$(dirname "$0")/lib.sh"

manager=${KOROMI_SESSION_MANAGER:-}
if [ ! -x "$manager" ]; then
  echo "SKIP: no session manager for the test (KOROMI_SESSION_MANAGER)"
  exit 77
fi

start_x

# The manager's cookie goes to a file of the test's own, not ~/.ICEauthority.
export ICEAUTHORITY=$E2E_TMP/iceauthority
mkfifo "$E2E_TMP/manager.in"
exec {to_manager}<>"$E2E_TMP/manager.in"
log=$E2E_TMP/manager.log
"$manager" <"$E2E_TMP/manager.in" >"$log" 2>&1 &
E2E_PIDS+=($!)
wait_until 20 grep -q '^SESSION_MANAGER=' "$log" || fail "the session manager did not start: $(cat "$log")"
SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER=//p' "$log")
export SESSION_MANAGER

# What the manager heard since the last mark.
mark() { mark=$(wc -l <"$log"); }
heard() { tail -n "+$((mark + 1))" "$log"; }
manager_heard() { heard | grep -qx -- "$1"; }
# log_out [COMMAND]: the manager starts a log-out (see its commands).
log_out() {
  mark
  echo "${1:-logout}" >&"$to_manager"
}

# start_registered: the program, once it has joined the session.
start_registered() {
  mark
  start_koromi
  wait_until 30 manager_heard 'register-client .*' || fail "the program did not join the session: $(heard)"
}

# modified_file NAME: the document saved as NAME (CR LF after the line),
# then typed on.
modified_file() {
  type_text 'saved'
  keys ctrl+s
  dialog=$(window_named 'テキストファイルの保存' 60) || fail "no save dialog"
  xdotool windowfocus --sync "$dialog"
  type_text "$1"
  keys Return
  wait_for_file "$1" || fail "nothing saved to $1"
  wait_until 60 window_gone 'テキストファイルの保存' || fail "the save dialog stayed"
  xdotool windowfocus --sync "$FRAME"
  type_text ' then typed'
}

# answer_prompt KEY: the log-out's save prompt comes up, while the manager
# has let the program interact, and KEY answers it.
answer_prompt() {
  wait_until 30 prompt_shown || fail "no save prompt at log-out: $(heard)"
  manager_heard 'sent interact' || fail "a prompt without the manager's leave: $(heard)"
  xdotool windowfocus --sync "$(prompts | head -n 1)"
  keys "$1"
}

# called_off: the program told the manager that the log-out cannot go on,
# never that an interaction ended without that cancel (a manager takes that
# for the program's yes to the log-out); the program, its window and its
# text stay.
called_off() {
  wait_until 30 manager_heard 'save-yourself-done success=0' || fail "the save did not end: $(heard)"
  manager_heard 'sent shutdown-cancelled' || fail "the log-out was not called off: $(heard)"
  manager_heard 'interact-done cancel=0' && fail "an interaction ended without the cancel: $(heard)"
  manager_heard 'sent die' && fail "the manager ended the session: $(heard)"
  ended "$KOROMI_PID" && fail "the program ended"
  window_named 'ＫＯＲＯＭＩ' 0 >/dev/null || fail "the frame is gone"
  wait_until 30 copied_document_holds 'saved then typed' || fail "the text is gone"
}

# ends_by_the_manager: the program saved, the manager told it to die, and it
# ended with status 0.
ends_by_the_manager() {
  wait_until 30 manager_heard 'save-yourself-done success=1' || fail "the save did not finish: $(heard)"
  manager_heard 'sent die' || fail "the manager did not end the session: $(heard)"
  exits_with "$KOROMI_PID" 0
}

bytes_are() {
  [ "$(od -An -tx1 "$1")" = "$(printf '%s\r\n' "$2" | od -An -tx1)" ] ||
    fail "$1 holds $(od -c "$1")"
}

# (a) Nothing modified: the program ends, asking nothing, not even the
# manager's leave to ask (which would hold the others' log-out up).
start_registered
log_out
ends_by_the_manager
manager_heard 'interact-request .*' && fail "asked to interact with nothing modified: $(heard)"

# (b) Cancel calls the log-out off; the window and its text stay.
start_registered
kept=$E2E_TMP/kept.txt
modified_file "$kept"
log_out
answer_prompt Escape
wait_until 30 no_prompt || fail "the prompt stayed after Cancel"
manager_heard 'interact-done cancel=1' || fail "the manager heard no cancel: $(heard)"
called_off

# A log-out that lets the program ask only about errors, or not at all, is
# called off all the same while a document is modified; nothing is asked.
for command in logout-errors-only logout-no-asking; do
  log_out "$command"
  called_off
  prompt_shown && fail "a prompt where the manager lets no one ask: $(heard)"
done

# (c) A second log-out, answered No: the program ends, the file as saved.
log_out
answer_prompt alt+n
ends_by_the_manager
bytes_are "$kept" 'saved'

# (d) Yes saves the named file, and the program ends.
start_registered
target=$E2E_TMP/target.txt
modified_file "$target"
log_out
answer_prompt Return
ends_by_the_manager
bytes_are "$target" 'saved then typed'
