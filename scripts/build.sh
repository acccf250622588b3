#!/usr/bin/env bash
# Configures and builds both trees: the 32-bit Windows build (build/win) and
# the native build of host tools and native tests (build/host).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=env.sh
source "$root/scripts/env.sh"

configure() {
  local dir="$1"
  shift
  # Always configure: new subsystem and test folders are found at configure time.
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

configure "$root/build/host"
configure "$root/build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DMENDORA_HOST_BUILD_DIR="$root/build/host"
# The host tools first: the Windows build runs the module data builder.
cmake --build "$root/build/host"
cmake --build "$root/build/win"
