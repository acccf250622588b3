#!/usr/bin/env bash
# The layering check must fail on a wrong include: copies the product code,
# adds one upward include at a time and expects the check to name it; and on
# a layers file that lets two layers include each other.
set -euo pipefail
root="$1"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

refused() {
  local file="$1" target="$2" layers="${3:-$here/layers.txt}"
  rm -rf "$scratch/tree"
  mkdir "$scratch/tree"
  (cd "$root" && cp -r base rtl engine sqlclient crash app tools bench "$scratch/tree/")
  echo "#include \"$target\"" >>"$scratch/tree/$file"
  if output="$(bash "$here/check-layering.sh" "$scratch/tree" "$layers" 2>&1)"; then
    echo "the check passed a tree in which $file includes $target"
    exit 1
  fi
  grep -q "$file.*may not include $target" <<<"$output"
}

# The runtime's bottom naming the application.
refused crash/config/ByteStream.cpp app/MainForm.h
# Inside capture: the handling naming the start of the runtime above it, and
# the runtime's state naming the thread registry above it.
refused crash/capture/handling/Dispatcher.cpp crash/capture/lifecycle/RuntimeLifecycle.h
refused crash/capture/RuntimeState.cpp crash/capture/threads/ThreadsList.h
# The report naming the hooks.
refused crash/report/cpu/CpuPart.cpp crash/hook/Detours.h

# A layers file in which the thread registry may use the capture points above it.
sed 's|^\(crash/capture/threads/ *crash.capture.threads:\)|\1 crash.capture.points|' "$here/layers.txt" >"$scratch/loop.txt"
if output="$(bash "$here/check-layering.sh" "$root" "$scratch/loop.txt" 2>&1)"; then
  echo "the check accepted layers in which the thread registry may use the capture points"
  exit 1
fi
grep -q 'crash.capture.threads may use only layers listed above it, not crash.capture.points' <<<"$output"
echo "layering: a wrong include is refused"
