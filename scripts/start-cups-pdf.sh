#!/usr/bin/env bash
# Makes a real print queue for the printing tests: installs CUPS and the
# cups-pdf printer driver (Debian 12) when they are missing, starts the CUPS
# scheduler when it is not running and adds the queue KOROMI-PDF, the
# default printer, which writes every job as a PDF file (cups-pdf.conf's
# "Out" folder, ~/PDF of the submitting user by default).
#
#   start-cups-pdf.sh [--no-install]
#
# Exits 77 when the scheduler cannot run here (no CUPS and --no-install, or
# not root without sudo, or cupsd refuses to start); 0 when the queue is up.
set -euo pipefail

QUEUE=KOROMI-PDF
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
install=1
[ "${1:-}" = "--no-install" ] && install=0

cannot_run() { echo "start-cups-pdf: $*" >&2; exit 77; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then sudo "$@"
  else cannot_run "needs root (or sudo without a password) for: $*"
  fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in cups cups-client printer-driver-cups-pdf; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  [ $install -eq 1 ] || cannot_run "not installed: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scheduler_up() { lpstat -r 2>/dev/null | grep -q 'is running'; }

# wait_until SECONDS COMMAND...
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

if ! scheduler_up; then
  # Without an init system (containers, CI) cupsd is started by hand; it
  # puts itself in the background.
  as_root /usr/sbin/cupsd || cannot_run "cupsd did not start"
  wait_until 30 scheduler_up || cannot_run "cupsd started but does not answer"
fi

if ! lpstat -p "$QUEUE" >/dev/null 2>&1; then
  as_root lpadmin -p "$QUEUE" -v cups-pdf:/ -P "$PPD" -E
fi
as_root cupsenable "$QUEUE"
as_root cupsaccept "$QUEUE"
as_root lpadmin -d "$QUEUE"
wait_until 30 sh -c "lpstat -p $QUEUE | grep -q enabled" || { echo "queue $QUEUE not enabled" >&2; exit 1; }
echo "print queue $QUEUE is ready (default printer)"
