#!/usr/bin/env bash
# Makes a real print queue for the printing tests: installs CUPS and the
# cups-pdf printer driver (Debian 12) when they are missing, starts the CUPS
# scheduler when it is not running and adds the queue KOROMI-PDF, which
# writes every job as a PDF file (cups-pdf.conf's "Out" folder, ~/PDF of the
# submitting user by default). The machine's default printer stays as it
# is: the tests print to KOROMI-PDF by name.
#
#   start-cups-pdf.sh [--no-install] [--undo FILE]
#   start-cups-pdf.sh --restore FILE
#
# With --undo, what this run changed (the scheduler it started, the queue it
# added) is written to FILE; --restore FILE takes exactly that back: the
# queue goes and the scheduler stops, so CUPS is left as it was found.
# Packages it installed stay installed.
#
# Exits 77 when the scheduler cannot run here (no CUPS and --no-install, or
# not root without sudo, or cupsd refuses to start); 0 when the queue is up.
set -euo pipefail

QUEUE=KOROMI-PDF
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
install=1
undo=/dev/null
restore=""
while [ $# -gt 0 ]; do
  case $1 in
    --no-install) install=0 ;;
    --undo) undo=${2:?--undo needs a file}; shift ;;
    --restore) restore=${2:?--restore needs a file}; shift ;;
    *) echo "usage: $0 [--no-install] [--undo FILE] | --restore FILE" >&2; exit 2 ;;
  esac
  shift
done

cannot_run() { echo "start-cups-pdf: $*" >&2; exit 77; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then sudo "$@"
  else cannot_run "needs root (or sudo without a password) for: $*"
  fi
}

# wait_until SECONDS COMMAND...
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

scheduler_up() { lpstat -r 2>/dev/null | grep -q 'is running'; }

if [ -n "$restore" ]; then
  [ -f "$restore" ] || exit 0
  while read -r what arg; do
    case $what in
      queue) as_root lpadmin -x "$arg" || true ;;
      cupsd)
        as_root kill "$arg" 2>/dev/null || true
        wait_until 30 sh -c "! kill -0 $arg 2>/dev/null" || echo "cupsd $arg did not stop" >&2
        ;;
    esac
  done < <(tac "$restore")  # the queue goes before its scheduler
  rm -f "$restore"
  exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in cups cups-client printer-driver-cups-pdf; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  [ $install -eq 1 ] || cannot_run "not installed: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  # Installing cups starts its scheduler where an init system runs; the
  # scheduler then belongs to the machine, not to this run.
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! scheduler_up; then
  # Without an init system (containers, CI) cupsd is started by hand, in the
  # foreground, so that its process id is known, so that --restore can stop it.
  pid=$(as_root sh -c '/usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 & echo $!')
  echo "cupsd $pid" >>"$undo"
  wait_until 30 scheduler_up || cannot_run "cupsd did not start or does not answer"
fi

if ! lpstat -p "$QUEUE" >/dev/null 2>&1; then
  as_root lpadmin -p "$QUEUE" -v cups-pdf:/ -P "$PPD" -E
  echo "queue $QUEUE" >>"$undo"
fi
as_root cupsenable "$QUEUE"
as_root cupsaccept "$QUEUE"
wait_until 30 sh -c "lpstat -p $QUEUE | grep -q enabled" || { echo "queue $QUEUE not enabled" >&2; exit 1; }
echo "print queue $QUEUE is ready"
