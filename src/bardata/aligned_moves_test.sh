#!/bin/sh
# Fails when an object file holds an aligned vector move to or from memory (movaps, movapd,
# movdqa and their VEX and EVEX forms): on Windows GCC may use one on a stack that is only 16-byte
# aligned, so the Windows build of the decoder is assembled to have none.
# Usage: aligned_moves_test.sh OBJDUMP OBJECT...
objdump=$1
shift
for object in "$@"; do
  case $object in *metastock_decode*) ;; *) continue ;; esac
  found=$("$objdump" -d --no-show-raw-insn "$object" |
    grep -E '[[:space:]]v?mov(aps|apd|dqa|dqa32|dqa64|ntdqa)[[:space:]].*\(') || true
  checked=1
  if [ -n "$found" ]; then
    echo "$object has aligned vector moves to or from memory:"
    echo "$found" | head -n 20
    exit 1
  fi
done
[ -n "$checked" ] || { echo "no decoder object given"; exit 1; }
echo "no aligned vector moves to or from memory"
