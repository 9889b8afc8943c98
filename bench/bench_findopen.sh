#!/usr/bin/env bash
# The tree-scope content search beside ripgrep and grep on the same tree:
# about 5,000 CP932 files (about 300 MB) built from the corpus prose, a
# marker on one line of a few .txt files, warm page cache.
#   bench/bench_findopen.sh [build-dir]     (default: build; a Release build is best)
# The tree is kept in $KOROMI_BENCH_TREE (default /tmp/koromi-findopen-tree).
# Then the same on three 120 MB files whose lines end in LF alone (one
# line each to the reader), kept in $KOROMI_BENCH_LF_TREE, with the peak
# resident memory of every run, and the same files in UTF-8
# ($KOROMI_BENCH_UTF8_TREE) and in EUC-JP ($KOROMI_BENCH_EUC_TREE).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tree=${KOROMI_BENCH_TREE:-/tmp/koromi-findopen-tree}
runs=5
marker='目印の文字列'
ascii_marker='koromi-marker'

command -v rg >/dev/null || { echo "ripgrep is missing: apt-get install ripgrep" >&2; exit 1; }
cmake --build "$build" --target bench_findopen >/dev/null
bench=$build/bench/bench_findopen
[ -d "$tree" ] || "$bench" --write-tree="$tree"
echo "tree: $(find "$tree" -type f | wc -l) files, $(du -sb "$tree" | cut -f1) bytes," \
     "$(find "$tree" -iname '*.txt' -type f | wc -l) .txt files; $(nproc) processors"
find "$tree" -type f -exec cat {} + >/dev/null  # warm the page cache

# Best of several runs in milliseconds, with the number of files listed.
best_of() {
  local best= listed
  for _ in $(seq "$runs"); do
    local start end took
    start=$(date +%s%N)
    listed=$("$@" | wc -l)
    end=$(date +%s%N)
    took=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  printf '%6d ms  %d files' "$best" "$listed"
}

rg_search() { rg -l -F --no-ignore --iglob '*.txt' -E shift_jis "$@" "$tree"; }
sjis_marker=$(printf '%s' "$marker" | iconv -f UTF-8 -t CP932)

echo "peers, best of $runs:"
echo "  rg exact, all threads      $(best_of rg_search "$marker")"
echo "  rg exact, -j1              $(best_of rg_search -j1 "$marker")"
echo "  rg -i, all threads         $(best_of rg_search -i "$marker")"
echo "  rg -i, -j1                 $(best_of rg_search -i -j1 "$marker")"
echo "  rg -i ascii, all threads   $(best_of rg_search -i "$ascii_marker")"
echo "  rg -i ascii, -j1           $(best_of rg_search -i -j1 "$ascii_marker")"
echo "  grep -rlF bytes (1 thread) $(LC_ALL=C best_of grep -rlF --include='*.[tT][xX][tT]' "$sjis_marker" "$tree")"
echo "content search (threads 0 = one per processor), median of $runs:"
"$bench" --tree="$tree" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
  grep -E '_median' | sed 's/_median//'

# The LF-only tree: one run each, time and peak resident memory.
lf_tree=${KOROMI_BENCH_LF_TREE:-/tmp/koromi-findopen-lf-tree}
[ -d "$lf_tree" ] || "$bench" --write-lf-tree="$lf_tree"
cat "$lf_tree"/* >/dev/null
peak() { /usr/bin/time -f '%e s, peak %M KB' "$@" 2>&1 >/dev/null | tail -n 1; }
rg_lf=(rg -l -F --no-ignore --iglob '*.txt' -E shift_jis)
echo "LF-only tree: $(ls "$lf_tree" | wc -l) files, $(du -sb "$lf_tree" | cut -f1) bytes"
echo "  rg exact, all threads      $(peak "${rg_lf[@]}" "$marker" "$lf_tree")"
echo "  rg exact, -j1              $(peak "${rg_lf[@]}" -j1 "$marker" "$lf_tree")"
echo "  rg -i ascii, all threads   $(peak "${rg_lf[@]}" -i "$ascii_marker" "$lf_tree")"
echo "  rg -i ascii, -j1           $(peak "${rg_lf[@]}" -i -j1 "$ascii_marker" "$lf_tree")"
for name in exact/japanese text/japanese exact/ascii text/ascii-lowercase; do
  for threads in 0 1; do
    printf '  %-26s %s\n' "$name threads $threads" \
      "$(peak "$bench" --tree="$lf_tree" --benchmark_filter="^$name/$threads/" --benchmark_min_time=0.01)"
  done
done

# The same files in UTF-8: their first read shows the form, so each is read once.
utf8_tree=${KOROMI_BENCH_UTF8_TREE:-/tmp/koromi-findopen-utf8-tree}
if [ ! -d "$utf8_tree" ]; then
  mkdir -p "$utf8_tree"
  for f in "$lf_tree"/*; do iconv -f CP932 -t UTF-8 "$f" >"$utf8_tree/$(basename "$f")"; done
fi
cat "$utf8_tree"/* >/dev/null
echo "the LF-only tree in UTF-8: $(du -sb "$utf8_tree" | cut -f1) bytes"
rg_utf8=(rg -l -F --no-ignore --iglob '*.txt')
echo "  rg exact, all threads      $(peak "${rg_utf8[@]}" "$marker" "$utf8_tree")"
echo "  rg exact, -j1              $(peak "${rg_utf8[@]}" -j1 "$marker" "$utf8_tree")"
echo "  rg -i ascii, all threads   $(peak "${rg_utf8[@]}" -i "$ascii_marker" "$utf8_tree")"
echo "  rg -i ascii, -j1           $(peak "${rg_utf8[@]}" -i -j1 "$ascii_marker" "$utf8_tree")"
for name in exact/japanese text/japanese exact/ascii text/ascii-lowercase; do
  for threads in 0 1; do
    printf '  %-26s %s\n' "$name threads $threads" \
      "$(peak "$bench" --tree="$utf8_tree" --benchmark_filter="^$name/$threads/" --benchmark_min_time=0.01)"
  done
done

# And in EUC-JP, which every file is read as by its bytes' weighing.
euc_tree=${KOROMI_BENCH_EUC_TREE:-/tmp/koromi-findopen-euc-tree}
if [ ! -d "$euc_tree" ]; then
  mkdir -p "$euc_tree"
  for f in "$lf_tree"/*; do iconv -f CP932 -t EUC-JP-MS "$f" >"$euc_tree/$(basename "$f")"; done
fi
cat "$euc_tree"/* >/dev/null
echo "the LF-only tree in EUC-JP: $(du -sb "$euc_tree" | cut -f1) bytes"
rg_euc=(rg -l -F --no-ignore --iglob '*.txt' -E euc-jp)
echo "  rg exact, all threads      $(peak "${rg_euc[@]}" "$marker" "$euc_tree")"
echo "  rg exact, -j1              $(peak "${rg_euc[@]}" -j1 "$marker" "$euc_tree")"
echo "  rg -i ascii, all threads   $(peak "${rg_euc[@]}" -i "$ascii_marker" "$euc_tree")"
echo "  rg -i ascii, -j1           $(peak "${rg_euc[@]}" -i -j1 "$ascii_marker" "$euc_tree")"
for name in exact/japanese text/japanese exact/ascii text/ascii-lowercase; do
  for threads in 0 1; do
    printf '  %-26s %s\n' "$name threads $threads" \
      "$(peak "$bench" --tree="$euc_tree" --benchmark_filter="^$name/$threads/" --benchmark_min_time=0.01)"
  done
done
