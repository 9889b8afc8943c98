#!/usr/bin/env bash
# Installs what building, running and testing KOROMI needs on Debian 12.
# Only missing packages are installed; runs apt-get as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n
  libicu-dev libx11-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  desktop-file-utils appstream lintian
  xvfb xdotool xclip x11-utils imagemagick poppler-utils strace util-linux
  dbus-daemon python3-dbus python3-gi  # a private session bus and a stand-in portal for the tests
  # end-to-end: the screen-reader bus and its client, fcitx5 with Mozc in a private session
  at-spi2-core gir1.2-atspi-2.0 dbus-x11 fcitx5 fcitx5-mozc fcitx5-frontend-qt6
  libsm-dev  # the small X11 session manager that the log-out test runs the program under
  # end-to-end: IBus with Anthy and Mozc, a headless sway for Wayland keys, a GTK 3 drop target
  ibus ibus-anthy ibus-mozc sway qt6-wayland gir1.2-gtk-3.0
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
