#!/usr/bin/env bash
# Installs what is missing, builds KOROMI and runs the whole test suite:
# the core's unit tests, the widget tests on the offscreen platform, the
# end-to-end tests of the real program in Xvfb, the release hardening of the
# program, the sanitizer and link-time-optimised builds, the fuzzers for a
# minute each, and the Debian package's install and removal.
# Warnings are errors in every build it configures; KOROMI_WERROR=OFF allows
# them (a newer compiler may warn about more).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOROMI_BUILD:-$root/build}
export KOROMI_WERROR=${KOROMI_WERROR:-ON}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/check-hardening.sh" "$build/koromi"
# A PDF print queue for the end-to-end print test (77: cupsd cannot run here),
# taken away again at the end: CUPS is left as it was found.
cups_undo=$(mktemp)
trap '"$root/scripts/start-cups-pdf.sh" --restore "$cups_undo"' EXIT
"$root/scripts/start-cups-pdf.sh" --undo "$cups_undo" || [ $? -eq 77 ]
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
"$root/scripts/check-builds.sh"
"$root/tools/run-fuzz.sh" "${KOROMI_FUZZ_SECONDS:-60}"
"$root/scripts/check-package.sh" "$root/build-package"
echo "all tests passed"
