#!/usr/bin/env bash
# Leak tracker benchmark under Wine, not a test: a million allocations and
# releases of mixed sizes with the tracker against without it, in
# alternating rounds of one run; prints the ratio (goal: at most 1.5) and the
# tracker's bytes per block beyond the stack addresses (goal: at most 32);
# the exit status is 1 when a goal is missed.
#   bash scripts/bench-leaks.sh [operations per round]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" >/dev/null
trap '"$root/cmake/wine-session.sh" end' EXIT
"$root/cmake/wine-run.sh" "$root/build/win/bench/leak-bench.exe" "${1:-1000000}" </dev/null
