#!/usr/bin/env bash
# Replace All beside sed and perl on the same Japanese documents, Find and the
# conversions, and the peak memory of each on the 100 MB one.
#
#   bench/bench_search_peers.sh BUILD_DIR
#
# The documents are 10 M and 50 M UTF-16 units (20 and 100 MB in memory) of
# the corpus prose, written as UTF-8 for sed and perl by bench_search itself.
set -euo pipefail
build=${1:?usage: bench_search_peers.sh BUILD_DIR}
search=$build/bench/bench_search
convert=$build/bench/bench_convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timed() {  # label command...: wall time and peak memory, output discarded
  local label=$1
  shift
  /usr/bin/time -f "  $label: %e s, peak %M KiB" "$@" > "$work/out"
}

for units in 10000000 50000000; do
  doc=$work/doc-$units.txt
  "$search" --write-input="$doc" --input-units="$units"
  echo "== $units UTF-16 units ($(stat -c %s "$doc") bytes as UTF-8)"
  for pair in 'e/E' 'パッケージ/パッケージ群'; do
    echo " s/$pair/g: $(grep -o "${pair%%/*}" "$doc" | wc -l) occurrences"
    LC_ALL=C timed "sed, bytes" sed "s/$pair/g" "$doc"
    LC_ALL=C.UTF-8 timed "sed, UTF-8" sed "s/$pair/g" "$doc"
    cp "$doc" "$work/perl.txt"
    timed "perl -pi -e" perl -pi -e "s/$pair/g" "$work/perl.txt"
  done
done

echo "== ReplaceAll (in memory, same documents)"
"$search" --benchmark_filter='ReplaceAll' --benchmark_min_time=0.5 2>/dev/null | grep '^BM_'

echo "== FindNext and the conversions"
"$search" --benchmark_filter='FindNext|Peer' --benchmark_min_time=0.5 2>/dev/null | grep '^BM_'
"$convert" --benchmark_min_time=0.5 2>/dev/null | grep '^BM_'

peak() {  # label program filter: peak memory of that one benchmark
  local kib
  kib=$(/usr/bin/time -f %M "$2" --benchmark_filter="$3" 2>&1 >/dev/null | tail -1)
  echo "  $1: peak $kib KiB = $(awk -v k="$kib" 'BEGIN { printf "%.2f", k * 1024 / 1e8 }') x the text"
}
echo "== Peak memory on the 100 MB document (text: 100000000 bytes; the run holds it once)"
for conversion in Lower Upper Hiragana Katakana Narrow Wide; do
  peak "$conversion" "$convert" "^BM_$conversion/50000000\$"
done
peak "ReplaceAll e->E" "$search" '^BM_ReplaceAll_Text_e/50000000$'
peak "ReplaceAll e->E, applied" "$search" '^BM_ReplaceAll_Binary_e_Applied/50000000$'
