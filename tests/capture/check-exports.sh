#!/usr/bin/env bash
# Checks from outside that an image exports each named entry point under
# exactly that name: check-exports.sh OBJDUMP IMAGE NAME...
set -euo pipefail
objdump="$1" image="$2"
shift 2
exported=$("$objdump" -p "$image" | awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
                                        table && /^$/ { table = 0 }
                                        table { print $NF }')
status=0
for name in "$@"; do
  if ! grep -qxF "$name" <<<"$exported"; then
    echo "$image does not export $name" >&2
    status=1
  fi
done
exit $status
