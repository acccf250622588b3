#!/usr/bin/env bash
# Verification benchmark under Wine: writes a keyed table of 1,000,000 records
# (about 65 MB) and prints the time of verify against a plain sequential read
# of the same files in the same run (bound: ratio 2.0) and the peak working set.
#   bash scripts/bench-verify.sh [records]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=env.sh
source "$root/scripts/env.sh"
bash "$root/scripts/build.sh" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
wine "$root/build/win/bench/pxbench.exe" "Z:$work" "${1:-1000000}" </dev/null
