#!/usr/bin/env bash
# Builds KOROMI's Debian package in BUILD_DIR and proves it on this machine:
# lintian finds no fault in it, the packaged desktop entry, metadata, icons,
# manual pages and documents are sound, the package declares its run-time
# dependencies and recommendations, installs with them, the installed program
# starts on the offscreen platform and can be stopped, and removing the
# package leaves none of its files behind. Runs as root (or through sudo) on
# Debian 12; a new BUILD_DIR is configured for the program alone.
#
# A koromi package that the user installed is left alone: then the package is
# not installed or removed, and the program unpacked from it is started.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: check-package.sh BUILD_DIR}
package=koromi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# apt-get waits while another program installs packages, where dpkg gives up.
apt_get() { $sudo apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"; }

# Installed by this script, so a failure further on removes it again.
installed_here=0
scratch=$(mktemp -d)
cleanup() {
  [ "$installed_here" -eq 0 ] || apt_get remove "$package" >/dev/null 2>&1 || true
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
  for tool in cmake cpack ninja dpkg-deb dpkg-shlibdeps dpkg-parsechangelog desktop-file-validate \
    appstreamcli timeout lintian readelf objcopy gzip; do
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
  cmake --build "$build_dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
  # lintian cannot tell an unfortified program from one with no call that
  # could be fortified (the package overrides that note), so look here.
  local unfortified
  unfortified=$(grep '"command":' "$build_dir/compile_commands.json" | grep -cv -e '-D_FORTIFY_SOURCE=[23]' || true)
  [ "$unfortified" -eq 0 ] || fail "$unfortified compiles in $build_dir lack -D_FORTIFY_SOURCE"

  step "cpack -G DEB"
  rm -rf "$build_dir/package"
  cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package" >/dev/null
  local debs=("$build_dir"/package/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $build_dir/package"
  deb=$(realpath "${debs[0]}")  # apt-get takes a path with a slash for a file
  echo "$deb"
}

run_lintian() {
  step "lintian"
  # Errors, warnings and info tags fail the check; pedantic ones are shown.
  lintian --fail-on error,warning,info --display-info --pedantic "$deb" \
    2> >(grep -v 'running with root privileges' >&2) || fail "lintian finds faults in $deb"
  echo "lintian: no error, warning or info tag"
}

# One line per relation of FIELD ("a | b (>= 1)" gives "a b"): names only.
relations() {
  dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/|/ /g' |
    awk 'NF { $1 = $1; print }'
}

# Fails unless FIELD has a relation whose alternatives are exactly NAMES.
require_relation() {
  local field=$1
  shift
  relations "$field" | grep -qxF "$*" || fail "$field lacks \"$*\""
}

check_declared_dependencies() {
  step "declared dependencies"
  echo "Depends: $(dpkg-deb -f "$deb" Depends)"
  echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
  local name twice
  twice=$(relations Depends | tr ' ' '\n' | sort | uniq -d)
  [ -z "$twice" ] || fail "Depends names more than once: $twice"
  for name in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libicu72 \
    qt6-qpa-plugins qt6-translations-l10n; do
    require_relation Depends "$name"
  done
  require_relation Depends fonts-ipafont-gothic fonts-noto-cjk fonts-vlgothic fonts-ipaexfont-gothic
  require_relation Recommends qt6-wayland
  require_relation Recommends fcitx5-frontend-qt6 ibus
  if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
    echo "no package lists (apt-get update): the named packages are not looked up"
    return
  fi
  for name in $( (relations Depends; relations Recommends) | tr ' ' '\n'); do
    apt-cache show "$name" >/dev/null 2>&1 || fail "no package $name in the archive"
  done
}

check_staged_files() {
  step "validate the packaged files"
  dpkg-deb -x "$deb" "$scratch/staged"
  bash "$source_dir/packaging/tests/check-tree.sh" "$scratch/staged/usr"
  local logged
  zcat "$scratch/staged/usr/share/doc/$package/changelog.gz" >"$scratch/changelog"
  logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
  [ "$logged" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "the changelog's newest entry is $logged, the package is $(dpkg-deb -f "$deb" Version)"
  local outside
  outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v -e '^\./$' -e '^\./usr/' || true)
  [ -z "$outside" ] || fail "package installs outside /usr: $outside"
}

# Set when a koromi package that this script did not install is on the machine.
user_package=""
find_user_package() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  case $status in
    "" | not-installed | config-files) ;;
    *) user_package="$package $(dpkg-query -W -f='${Version}' "$package") ($status)" ;;
  esac
}

install_package() {
  step "apt-get install $deb"
  installed_here=1
  if ! apt_get install --no-install-recommends "$deb"; then
    step "apt-get update, for the dependencies"
    apt_get update
    apt_get install --no-install-recommends "$deb"
  fi
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package")" = "ii " ] || fail "$package is not installed"
}

start_program() {
  local program=$1
  step "start $program on the offscreen platform"
  local unresolved rc=0
  unresolved=$(ldd "$program" | grep 'not found' || true)
  [ -z "$unresolved" ] || fail "unresolved libraries: $unresolved"
  # Still running after the grace time counts as started (timeout's 124); it
  # must then give way to SIGTERM, or the KILL that follows shows as 137.
  QT_QPA_PLATFORM=offscreen HOME="$scratch" XDG_RUNTIME_DIR="$scratch" timeout -k 5 3 "$program" </dev/null || rc=$?
  case $rc in
    0) echo "the program started and ended by itself" ;;
    124) echo "the program was running and ended on SIGTERM" ;;
    137) fail "the program did not end on SIGTERM and had to be killed" ;;
    *) fail "the program failed to start or crashed (exit status $rc)" ;;
  esac
}

remove_package() {
  step "apt-get remove $package"
  apt_get remove "$package"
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
find_user_package
build_package
run_lintian
check_declared_dependencies
check_staged_files
if [ -n "$user_package" ]; then
  step "installed by the user: $user_package; the package is neither installed nor removed"
  start_program "$scratch/staged/usr/bin/koromi"
  step "the package builds and its program starts; installing and removing it was skipped"
else
  install_package
  start_program /usr/bin/koromi
  remove_package
  step "the package builds, installs, starts and removes cleanly"
fi
