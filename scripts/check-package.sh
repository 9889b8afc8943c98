#!/usr/bin/env bash
# Builds KOROMI's Debian package in BUILD_DIR and proves it on this machine:
# the packaged desktop entry, metadata and icons are sound, the package
# declares its run-time dependencies, installs with them, the installed
# program starts on the offscreen platform and can be stopped, and removing
# the package leaves none of its files behind. Runs as root (or through sudo)
# on Debian 12; a new BUILD_DIR is configured for the program alone.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: check-package.sh BUILD_DIR}
package=koromi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# Installed by our own dpkg -i, so a failure further on removes it again.
installed_here=0
scratch=$(mktemp -d)
cleanup() {
  [ "$installed_here" -eq 0 ] || $sudo dpkg -r "$package" >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

step() { echo "== $*"; }
fail() {
  echo "check-package: $*" >&2
  exit 1
}

require_tools() {
  local tool missing=()
  for tool in cmake cpack ninja dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli timeout; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] || fail "missing tools: ${missing[*]}"
}

build_package() {
  step "configure and build in $build_dir"
  if [ -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build_dir" >/dev/null
  else
    cmake -S "$source_dir" -B "$build_dir" -G Ninja -DKOROMI_TESTS=OFF -DKOROMI_BENCH=OFF >/dev/null
  fi
  cmake --build "$build_dir" -j"$(nproc)"

  step "cpack -G DEB"
  rm -rf "$build_dir/package"
  cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package" >/dev/null
  local debs=("$build_dir"/package/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build_dir/package"
  deb=${debs[0]}
  echo "$deb"
}

check_declared_dependencies() {
  step "declared dependencies"
  local depends name
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for name in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libicu72 \
    qt6-qpa-plugins qt6-translations-l10n fonts-ipafont-gothic; do
    [[ ", $depends," == *", $name "* || ", $depends," == *", $name,"* ]] || fail "Depends lacks $name"
  done
}

check_staged_files() {
  step "validate the packaged files"
  dpkg-deb -x "$deb" "$scratch/staged"
  bash "$source_dir/packaging/tests/check-tree.sh" "$scratch/staged/usr"
  local outside
  outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v -e '^\./$' -e '^\./usr/' || true)
  [ -z "$outside" ] || fail "package installs outside /usr: $outside"
}

install_package() {
  step "dpkg -i"
  installed_here=1
  if ! $sudo dpkg -i "$deb"; then
    step "apt-get -f install (dependencies)"
    $sudo apt-get update -qq
    $sudo apt-get -f install -y -qq --no-install-recommends
  fi
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package")" = "ii " ] || fail "$package is not installed"
}

start_installed_program() {
  step "start /usr/bin/koromi on the offscreen platform"
  local unresolved rc=0
  unresolved=$(ldd /usr/bin/koromi | grep 'not found' || true)
  [ -z "$unresolved" ] || fail "unresolved libraries: $unresolved"
  # Still running after the grace time counts as started (timeout's 124); it
  # must then give way to SIGTERM, or the KILL that follows shows as 137.
  QT_QPA_PLATFORM=offscreen HOME="$scratch" XDG_RUNTIME_DIR="$scratch" timeout -k 5 3 /usr/bin/koromi </dev/null || rc=$?
  case $rc in
    0) echo "the program started and ended by itself" ;;
    124) echo "the program was running and ended on SIGTERM" ;;
    137) fail "the program did not end on SIGTERM and had to be killed" ;;
    *) fail "the program failed to start or crashed (exit status $rc)" ;;
  esac
}

remove_package() {
  step "dpkg -r"
  $sudo dpkg -r "$package"
  installed_here=0
  local status left=()
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "$package is still $status"
  local path
  while read -r path; do
    if [ -e "/$path" ] || [ -L "/$path" ]; then left+=("/$path"); fi
  done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }')
  if [ -e "/usr/share/doc/$package" ]; then left+=("/usr/share/doc/$package"); fi
  [ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
}

require_tools
build_package
check_declared_dependencies
check_staged_files
install_package
start_installed_program
remove_package
step "the package builds, installs, starts and removes cleanly"
