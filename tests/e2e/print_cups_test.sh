#!/usr/bin/env bash
# Print through a real CUPS queue: the program prints to the cups-pdf
# printer KOROMI-PDF by name (the machine's default printer stays as it is,
# and CUPS is left as the test found it), the toolbar's print button prints
# the typed text at once,
# and the PDF that cups-pdf writes holds the text, the header and the footer.
# Then a long job cancelled with Esc in the progress dialog: the queue never
# sees it and cups-pdf writes nothing. Either way the program's spool file is
# gone afterwards. Skips only when the CUPS scheduler cannot run on this
# machine.
source "$(dirname "$0")/lib.sh"

QUEUE=KOROMI-PDF
setup="$(dirname "$0")/../../scripts/start-cups-pdf.sh"
undo="$E2E_TMP/cups.undo"
trap 'bash "$setup" --restore "$undo"; e2e_cleanup' EXIT
set +e
bash "$setup" --no-install --undo "$undo" >"$E2E_TMP/cups.log" 2>&1
status=$?
set -e
if [ $status -eq 77 ]; then
  echo "SKIP: the CUPS scheduler cannot run here: $(tail -1 "$E2E_TMP/cups.log")"
  exit 77
fi
[ $status -eq 0 ] || fail "could not set up $QUEUE: $(cat "$E2E_TMP/cups.log")"
# A queue this run added cannot have become the machine's default printer.
if grep -q "^queue $QUEUE\$" "$undo" 2>/dev/null; then
  [[ $(lpstat -d 2>&1) != *": $QUEUE" ]] || fail "the set-up made $QUEUE the default printer"
fi

# cups-pdf writes a job to its configured Out folder, ${HOME} being the home
# of the user who printed.
out=$(awk '$1 == "Out" {print $2}' /etc/cups/cups-pdf.conf | tail -1)
out=${out:-'${HOME}/PDF'}
out=${out//'${HOME}'/$HOME}
mkdir -p "$out" 2>/dev/null || true
before=$(ls "$out" 2>/dev/null | sort)

# The program's printer is the default one, and PRINTER makes it this queue
# for this run only, whatever the machine's default and the user's own
# lpoptions say. Its spool files go to a folder of
# the test's own.
export PRINTER=$QUEUE
spool="$E2E_TMP/spool"
mkdir -p "$spool"
spool_files() { find "$spool" -maxdepth 1 -name '*.pdf'; }
spool_empty() { [ -z "$(spool_files)" ]; }
start_x
TMPDIR=$spool start_koromi

# Repeated characters give the line a shape that survives cups-pdf (below).
marker="印刷の試験 印刷 KOROMI KOROMI-$$"
type_text "$marker"

# The toolbar's print button: the fourth button, after New, Open, Save and a
# separator, in the row below the menu bar.
click_print() {
  eval "$(xdotool getwindowgeometry --shell "$FRAME")"
  xdotool mousemove --sync $((X + 97)) $((Y + 33)) click 1
}
click_print

new_pdf() {
  comm -13 <(echo "$before") <(ls "$out" 2>/dev/null | sort) | grep '\.pdf$' | head -1
}
# A job is done once it has left the queue and its file is a whole PDF.
job_written() {
  local name
  name=$(new_pdf) && [ -n "$name" ] && [ -z "$(lpstat -o "$QUEUE")" ] &&
    pdfinfo "$out/$name" >/dev/null
}
wait_until 90 job_written || fail "no finished PDF in $out (queue: $(lpstat -o "$QUEUE"))"
pdf="$out/$(new_pdf)"
# E2E_PDF_KEEP=FILE keeps a copy of the printed page to look at.
if [ -n "${E2E_PDF_KEEP:-}" ]; then cp "$pdf" "$E2E_PDF_KEEP"; fi

pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
text=$(LANG=C.UTF-8 pdftotext -enc UTF-8 "$pdf" -)
rm -f "$pdf"
[ "$pages" = 1 ] || fail "$pages pages printed, one expected"

# cups-pdf redraws every glyph through PostScript as a Type 3 font whose
# character codes are numbered in the order of first use, so its text reads
# back as other characters, one for one. A line is the typed text when it
# reads back as the text itself or has its shape: the same length, and the
# same characters repeated in the same places.
shape() {
  local s=$1 i c out=
  local -A first=()
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    [ -n "${first[$c]+set}" ] || first[$c]=$i
    out+="${first[$c]},"
  done
  echo "$out"
}
export LC_ALL=C.UTF-8
want=$(shape "$marker")
found=""
while IFS= read -r line; do
  if [ "$line" = "$marker" ] || [ "$(shape "$line")" = "$want" ]; then found=1; break; fi
done <<<"$text"
[ -n "$found" ] || fail "the typed line is not on the printed page: $text"
spool_empty || fail "spool files left after printing: $(spool_files)"
echo "printed through $QUEUE: one page with the typed line"

# The queue lists the job under the document's caption, so that jobs can be
# told apart. The scheduler keeps each job's attributes in its control file,
# readable by root only (elsewhere this check is left out), and writes it
# within half a minute of the job's end.
job=$(lpstat -W completed -o "$QUEUE" | awk '{print $1}' | sed 's/.*-//' | sort -n | tail -1)
control=/var/spool/cups/$(printf 'c%05d' "$job")
if [ -r /var/spool/cups ]; then
  wait_until 60 test -s "$control" || fail "no control file $control for job $job"
  grep -aq 'job-name' "$control" && grep -aqF '(無題)' "$control" ||
    fail "job $job is not titled with the document's caption: $(grep -ao 'job-name.\{0,40\}' "$control")"
  echo "the queue lists the job as (無題)"
else
  echo "SKIP: the job's title check needs /var/spool/cups readable"
fi

# A long document, pasted at the end of the text, printed and cancelled with
# Esc while the progress dialog is up.
before=$(ls "$out" 2>/dev/null | sort)
jobs_before=$(lpstat -W all -o "$QUEUE" | wc -l)
seq 1 100000 | sed 's/^/取り消す印刷の行 /' | xclip -selection clipboard -i
xdotool windowfocus --sync "$FRAME"
keys ctrl+End ctrl+v
click_print
progress=$(window_named '印刷中' 60) || fail "no progress dialog for the long job"
xdotool windowfocus --sync "$progress" 2>/dev/null ||
  fail "the long job ended before it could be cancelled"
keys Escape
# The job destroys its dialog once it has been abandoned: by then a print
# engine that cannot abort would have sent the job to the queue.
progress_destroyed() { [ -z "$(xwininfo -root -tree | grep -F '"印刷中":')" ]; }
wait_until 60 progress_destroyed || fail "the progress dialog stayed after Esc"

queue_idle() { [[ $(lpstat -p "$QUEUE") == *'is idle'* ]] && [ -z "$(lpstat -o "$QUEUE")" ]; }
wait_until 60 queue_idle || fail "$QUEUE is busy after a cancelled job: $(lpstat -o "$QUEUE")"
jobs_after=$(lpstat -W all -o "$QUEUE" | wc -l)
[ "$jobs_after" = "$jobs_before" ] ||
  fail "the cancelled job reached $QUEUE: $(lpstat -W all -o "$QUEUE" | tail -1)"
[ -z "$(new_pdf)" ] || fail "cups-pdf wrote $(new_pdf) for a cancelled job"
spool_empty || fail "spool files left after cancelling: $(spool_files)"
echo "a cancelled job never reached $QUEUE"
