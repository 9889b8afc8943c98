#!/usr/bin/env bash
# Checks that a built program carries the release hardening the build asks
# for (cmake/Hardening.cmake): position independent, stack canaries, read-only
# relocations bound at start, a stack that cannot run code, and control-flow
# landing pads where it was compiled for them.
#   scripts/check-hardening.sh PROGRAM...
# Checked string and memory calls are not checked here: the program imports
# a __*_chk function only where a size is neither proven nor unknown at
# compile time, and koromi has no such call.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: check-hardening.sh PROGRAM..." >&2; exit 2; }

status=0
fail() {
  echo "$program: $*" >&2
  sound=0
}

for program in "$@"; do
  sound=1
  header=$(readelf -hW "$program")
  grep -q 'Type: *DYN' <<<"$header" || fail "not position independent"
  dynamic=$(readelf -dW "$program")
  grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "not marked PIE"
  grep -Eq 'BIND_NOW|FLAGS_1.* NOW' <<<"$dynamic" || fail "symbols are not bound at start"
  segments=$(readelf -lW "$program")
  grep -q GNU_RELRO <<<"$segments" || fail "no read-only relocations"
  grep -Eq 'GNU_STACK.* RWE ' <<<"$segments" && fail "executable stack"
  imports=$(readelf --dyn-syms -W "$program")
  grep -q ' __stack_chk_fail' <<<"$imports" || fail "no stack protector"
  # The landing pad at main's start on x86-64; Debian 12's C start files lack
  # the control-flow note, so the linker leaves the whole program unmarked.
  if grep -q 'Machine: *Advanced Micro Devices X86-64' <<<"$header" &&
    [[ $(readelf -sW "$program") == *" main"$'\n'* ]]; then
    [[ $(objdump -d --disassemble=main "$program") == *$'<main>:\n'*endbr64* ]] ||
      fail "main has no control-flow landing pad"
  fi
  if [ "$sound" -eq 1 ]; then echo "$program: hardened"; else status=1; fi
done
exit "$status"
