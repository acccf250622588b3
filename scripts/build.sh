#!/usr/bin/env bash
# Configures and builds both trees: the 32-bit Windows build (build/win) and
# the native build of host tools and native tests (build/host).
#   build.sh             everything, tests included
#   build.sh --program   only Mendora.exe and what making and running it needs
#                        (the module data builder, the demo data writer)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=env.sh
source "$root/scripts/env.sh"

host_targets=()
win_targets=()
if [ "${1:-}" = --program ]; then
  host_targets=(--target faultra-moduledata mendora-demo)
  win_targets=(--target Mendora)
fi

configure() {
  local dir="$1"
  shift
  # Always configure: a changed CMakeLists.txt or new source is picked up.
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

configure "$root/build/host"
configure "$root/build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DMENDORA_HOST_BUILD_DIR="$root/build/host"
# The host tools first: the Windows build runs the module data builder.
cmake --build "$root/build/host" "${host_targets[@]}"
cmake --build "$root/build/win" "${win_targets[@]}"
