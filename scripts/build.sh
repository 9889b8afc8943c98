#!/usr/bin/env bash
# Configures and builds KOROMI in build/ (or $KOROMI_BUILD); warnings are
# errors where KOROMI_WERROR=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOROMI_BUILD:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${KOROMI_WERROR:+-DKOROMI_WERROR=$KOROMI_WERROR} "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
