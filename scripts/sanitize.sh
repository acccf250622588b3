#!/usr/bin/env bash
# Native build with AddressSanitizer and UndefinedBehaviorSanitizer (build/asan)
# and a run of the native tests in it; any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/asan"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
  -DMENDORA_SANITIZE=ON >/dev/null
cmake --build "$out" -- -j2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$out" --output-on-failure "$@"
