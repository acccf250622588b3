#!/usr/bin/env bash
# Writes objdump's listing of an image's code: .text up to the constructor
# lists and exception tables that the linker places after the code.
set -euo pipefail
objdump="$1" nm="$2" image="$3" out="$4"
end=$("$nm" "$image" | awk '$3 == "__CTOR_LIST__" { print $1 }')
if [ -z "$end" ]; then
  echo "objdump-code-listing: no __CTOR_LIST__ in $image" >&2
  exit 1
fi
"$objdump" -d -z --insn-width=15 -M intel -j .text --stop-address="0x$end" "$image" >"$out.tmp"
mv "$out.tmp" "$out"
