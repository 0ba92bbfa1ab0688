#!/bin/bash
# The engine's object code against the promise of one portable binary: every
# object but the wide paths' own uses nothing beyond x86-64's baseline (SSE2),
# and the wide paths' objects share no code with the rest (no global
# functions, weak or strong: only their kernel table), so the linker cannot hand a wide copy
# of a shared function to the baseline code. A failure of nm or objdump fails the check.
set -euo pipefail
fail=0
(($# >= 8)) || { echo "FAIL: expected the engine's objects, got $# arguments"; exit 1; }
# VEX/EVEX instructions (v...), mask registers, and the newer scalar and
# SSE3..SSE4.2 instructions the compiler could pick. (tzcnt is allowed: GCC
# writes `rep bsf` for a count of trailing zeros of a nonzero value, which
# older CPUs run as bsf with the same result.)
wide='^(v[a-z]|kmov|popcnt|lzcnt|shlx|shrx|sarx|rorx|andn|bextr|bls|bzhi|pdep|pext[^r]|movbe|crc32|pshufb|pmulld|pminu[dw]|pmaxu[dw]|pmins[bd]|pmaxs[bd]|ptest|pblend|blendv|blendp|pcmpeqq|pcmpgtq|pextr[bdq]|pinsr[bdq]|pmovzx|pmovsx|packusdw|phadd|phsub|palignr|pabs|round[sp]|dpp|insertps|extractps|lddqu|hadd|hsub|movsldup|movshdup|movddup|addsub|pcmp[ei]str)'
for obj in "$@"; do
  [ -r "$obj" ] || { echo "FAIL $obj: no such object"; fail=1; continue; }
  case "$obj" in
  */paths/avx2.cpp.o | */paths/avx512.cpp.o)
    # Global code, that is: weak or strong functions (data such as type
    # information that a sanitizer build emits carries no instructions).
    symbols=$(nm -g --defined-only "$obj")
    extra=$(awk '$2 ~ /^[TWi]$/' <<<"$symbols")
    table=$(awk '$3 ~ /^(avx2|avx512)Kernel$/' <<<"$symbols")
    if [ -n "$extra" ] || [ -z "$table" ]; then
      echo "FAIL $obj: global code, or no kernel table:"; echo "$extra"; fail=1
    fi
    ;;
  *)
    code=$(objdump -d --no-show-raw-insn "$obj")
    [ -n "$code" ] || { echo "FAIL $obj: objdump printed nothing"; fail=1; continue; }
    bad=$(awk -F'\t' -v wide="$wide" 'NF >= 2 && $2 ~ wide && !seen[$2]++ && n++ < 5 {print $2}' <<<"$code")
    if [ -n "$bad" ]; then
      echo "FAIL $obj: beyond x86-64 baseline:"; echo "$bad"; fail=1
    fi
    ;;
  esac
done
[ "$fail" = 0 ] && echo "checked $# objects"
exit "$fail"
