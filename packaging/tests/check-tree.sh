#!/usr/bin/env bash
# Checks an installed KOROMI tree, the prefix that holds bin/ and share/: the
# stripped program, its desktop entry, its AppStream metadata, every icon size,
# the English and Japanese manual pages, the copyright and the changelog.
# Exits 0 when all is well, 1 on any fault, 77 when the tree is sound as far as
# it can be checked but desktop-file-validate or appstreamcli is missing.
set -euo pipefail

root=${1:?usage: check-tree.sh PREFIX}
id=io.github.koromi.Koromi
desktop=$root/share/applications/$id.desktop
metainfo=$root/share/metainfo/$id.metainfo.xml
icons=$root/share/icons/hicolor
faults=0

fault() {
  echo "FAULT: $*" >&2
  faults=$((faults + 1))
}

# The value of KEY in the [Desktop Entry] group, untranslated.
desktop_value() {
  sed -n '/^\[Desktop Entry\]$/,/^\[/s/^'"$1"'=//p' "$desktop"
}

# Width and height from a PNG's header chunk, as "W H".
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

check_desktop_entry() {
  [ "$(desktop_value Name)" = "ＫＯＲＯＭＩ" ] || fault "desktop entry Name is not ＫＯＲＯＭＩ"
  # The program takes no arguments, so the entry passes none and claims no file types.
  [ "$(desktop_value Exec)" = koromi ] || fault "desktop entry Exec is not exactly 'koromi'"
  ! grep -q '^MimeType=' "$desktop" || fault "desktop entry declares file types"
  [ "$(desktop_value Icon)" = "$id" ] || fault "desktop entry Icon is not $id"
  local categories
  categories=";$(desktop_value Categories)"
  [[ $categories == *";Utility;"* && $categories == *";TextEditor;"* ]] ||
    fault "desktop entry is not in Utility;TextEditor;"
  desktop_value Comment | LC_ALL=C grep -q '[^ -~]' || fault "desktop entry has no Japanese Comment"
}

check_icons() {
  [ -f "$icons/scalable/apps/$id.svg" ] || fault "scalable icon is missing"
  local size png
  for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    if [ ! -f "$png" ]; then
      fault "icon ${size}x${size} is missing"
    elif [ "$(png_size "$png")" != "$size $size" ]; then
      fault "icon ${size}x${size} is $(png_size "$png")"
    fi
  done
}

# A compressed manual page that man renders without a warning.
check_manual_page() {
  local page=$1 warnings
  if [ ! -f "$page" ]; then
    fault "manual page ${page#"$root"/} is missing"
  elif ! gzip -t "$page" 2>/dev/null; then
    fault "manual page ${page#"$root"/} is not gzip-compressed"
  elif command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null |
      grep -v '^$' || true)
    [ -z "$warnings" ] || fault "man warns about ${page#"$root"/}: $warnings"
  fi
}

check_documents() {
  local doc=$root/share/doc/koromi
  check_manual_page "$root/share/man/man1/koromi.1.gz"
  check_manual_page "$root/share/man/ja/man1/koromi.1.gz"
  grep -q '^Copyright: [0-9]' "$doc/copyright" 2>/dev/null || fault "copyright has no notice"
  zcat "$doc/changelog.gz" 2>/dev/null | head -1 | grep -q '^koromi (' ||
    fault "changelog.gz is missing or no Debian changelog"
}

if [ -x "$root/bin/koromi" ]; then
  ! readelf -S "$root/bin/koromi" | grep -q -e '\.symtab' -e '\.debug_' -e '\.comment' ||
    fault "bin/koromi is not stripped"
else
  fault "bin/koromi is missing or not executable"
fi
if [ -f "$desktop" ]; then check_desktop_entry; else fault "desktop entry $id.desktop is missing"; fi
if [ -f "$metainfo" ]; then
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fault "metainfo does not launch $id.desktop"
else
  fault "metainfo $id.metainfo.xml is missing"
fi
check_icons
check_documents

missing_validator=0
if command -v desktop-file-validate >/dev/null; then
  [ ! -f "$desktop" ] || desktop-file-validate "$desktop" || fault "desktop-file-validate rejects the entry"
else
  missing_validator=1
fi
if command -v appstreamcli >/dev/null; then
  [ ! -f "$metainfo" ] || appstreamcli validate --no-net "$metainfo" >/dev/null ||
    fault "appstreamcli rejects the metainfo: $(appstreamcli validate --no-net "$metainfo" 2>&1)"
else
  missing_validator=1
fi

[ "$faults" -eq 0 ] || exit 1
if [ "$missing_validator" -eq 1 ]; then
  echo "SKIPPED: install desktop-file-utils and appstream to validate the metadata" >&2
  exit 77
fi
echo "installed tree is sound: $root"
