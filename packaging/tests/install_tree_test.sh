#!/usr/bin/env bash
# Installs the build BUILD_DIR into a scratch prefix, stripped as the README
# says, and checks what lands there.
set -euo pipefail

build_dir=${1:?usage: install_tree_test.sh BUILD_DIR [CMAKE]}
cmake=${2:-cmake}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build_dir" --prefix "$prefix" --strip >/dev/null
bash "$(dirname "$0")/check-tree.sh" "$prefix"
