#!/usr/bin/env bash
# The layering check must fail on a wrong include: copies the product code,
# adds one upward include (the runtime's bottom naming the application) and
# expects the check to name it.
set -euo pipefail
root="$1"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
(cd "$root" && cp -r base rtl engine sqlclient crash app tools bench "$scratch/")
echo '#include "app/MainForm.h"' >> "$scratch/crash/config/ByteStream.cpp"
if output="$(bash "$here/check-layering.sh" "$scratch" 2>&1)"; then
  echo "the check passed a tree in which crash/config includes app/"
  exit 1
fi
grep -q 'crash/config/ByteStream.cpp.*may not include app/MainForm.h' <<<"$output"
echo "layering: a wrong include is refused"
