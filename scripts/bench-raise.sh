#!/usr/bin/env bash
# Raise benchmark under Wine, not a test: a C++ throw caught one frame up and
# ten frames up, with the crash runtime's capture points against the
# library's own raise, in alternating rounds of one run; prints the ratios
# (goal: at most 1.3 for the near catch; the exit status is 1 when missed).
#   bash scripts/bench-raise.sh [throws per round]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" >/dev/null
trap '"$root/cmake/wine-session.sh" end' EXIT
"$root/cmake/wine-run.sh" "$root/build/win/bench/raise-bench.exe" "${1:-200}" </dev/null
