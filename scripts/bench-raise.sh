#!/usr/bin/env bash
# Raise benchmark under Wine: a C++ throw caught one frame up and ten frames
# up, with the crash runtime watching every raise against the same throws
# before it started, in one run; prints the ratios (goal: 1.3 for the near
# catch).
#   bash scripts/bench-raise.sh [throws]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=env.sh
source "$root/scripts/env.sh"
bash "$root/scripts/build.sh" >/dev/null
wine "$root/build/win/bench/raise_bench.exe" "${1:-200}" </dev/null
