#!/usr/bin/env bash
# Builds KOROMI three more ways to catch what the optimised build hides, each
# building only the targets its checks need:
#   asan  Debug with the address and undefined-behaviour sanitizers and the
#         standard library's assertions: the unit and widget tests
#   tsan  Debug with the thread sanitizer: the folder-tree search's core and
#         its tests (the widget tests would only show Qt's own thread pool,
#         whose locks the sanitizer cannot see in the uninstrumented Qt)
#   lto   link-time optimisation of the program, where two different
#         definitions of one name (an ODR violation) are an error
#   scripts/check-builds.sh [asan|tsan|lto]...    (default: all three)
# Build directories: build-asan, build-tsan and build-lto beside the sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

configure() {
  local name=$1
  shift
  cmake -S "$root" -B "$root/build-$name" -G Ninja -DKOROMI_BENCH=OFF \
    ${KOROMI_WERROR:+-DKOROMI_WERROR=$KOROMI_WERROR} "$@" >/dev/null
}

build() {
  local name=$1
  shift
  echo "== $name: build $*"
  cmake --build "$root/build-$name" -j "$jobs" --target "$@"
}

# The tests that run the file tool under strace: LeakSanitizer stops a traced
# program, so they run with the leak check off.
traced='^ToolTest\.FailedReadIsReported$|^Strace/|^InjectedInPlaceTest\.'
# Left out: the sanitizer maps its shadow memory at start, which the 300 MB
# address-space limit of this test does not allow.
no_room='^ToolTest\.FileTooLargeForMemoryIsReported$'

asan_ctest() {
  ASAN_OPTIONS=$1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --timeout 600 "${@:2}"
}

check_asan() {
  configure asan -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined -D_GLIBCXX_ASSERTIONS"
  build asan tests/all
  # Not here: the end-to-end tests and the install tree's check, which need
  # the program; the optimised build runs them.
  echo "== asan: ctest"
  asan_ctest detect_leaks=1 -LE 'e2e|packaging' -E "$traced|$no_room"
  echo "== asan: ctest, traced"
  asan_ctest detect_leaks=0 -R "$traced"
}

check_tsan() {
  configure tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-fsanitize=thread
  build tsan core_findopen_tests core_document_tests
  echo "== tsan: core_document_tests, the long reads on several threads"
  TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/core_document_tests" --gtest_brief=1 \
    --gtest_filter='*SplitDecoder*:*ALongFile*:*ChangedWhileRead*:*FileProgress*'
  echo "== tsan: core_findopen_tests"
  # The line matchers' agreement tests run on one thread over large random
  # texts; the sanitizer finds nothing there and they take minutes under it.
  TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/core_findopen_tests" --gtest_brief=1 \
    --gtest_filter='-LongLinePieces.*:LineMatcher.*'
}

check_lto() {
  configure lto -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOROMI_TESTS=OFF \
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON "-DCMAKE_CXX_FLAGS=-Wodr -Werror=odr -Werror=lto-type-mismatch"
  build lto koromi
}

checks=("$@")
[ $# -gt 0 ] || checks=(asan tsan lto)
for check in "${checks[@]}"; do "check_$check"; done
