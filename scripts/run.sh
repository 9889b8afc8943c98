#!/usr/bin/env bash
# Installs what is missing, builds KOROMI and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DKOROMI_TESTS=OFF -DKOROMI_BENCH=OFF
exec "${KOROMI_BUILD:-$root/build}/koromi"
