#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG drawings into
# packaging/icons/hicolor. The smallest sizes come from drawings made on their
# own pixel grid, so they stay sharp; the rest from the scalable icon.
# Needs rsvg-convert (Debian package librsvg2-bin). The PNGs are committed, so
# building never needs this script; run it after changing a drawing.
set -euo pipefail

icons="$(cd "$(dirname "$0")/../packaging/icons" && pwd)"
id=io.github.koromi.Koromi
scalable="$icons/hicolor/scalable/apps/$id.svg"

drawing_for_size() {
  case "$1" in
    16) echo "$icons/src/koromi-16.svg" ;;
    22 | 24) echo "$icons/src/koromi-24.svg" ;;
    *) echo "$scalable" ;;
  esac
}

command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }

for size in 16 22 24 32 48 64 128 256; do
  out="$icons/hicolor/${size}x${size}/apps/$id.png"
  mkdir -p "$(dirname "$out")"
  rsvg-convert --width "$size" --height "$size" --format png --output "$out" "$(drawing_for_size "$size")"
  echo "$out"
done
