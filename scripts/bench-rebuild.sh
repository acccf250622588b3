#!/usr/bin/env bash
# Benchmarks (not tests): the rebuild of a 1,000,000-record keyed table
# against a plain copy of its files, under Wine. Prints the ratio; exits 1
# when it is above the limit.   bash scripts/bench-rebuild.sh [records]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
status=0
"$root/cmake/wine-run.sh" "$root/build/win/bench/rebuild_bench.exe" "$@" || status=$?
"$root/cmake/wine-session.sh" end
exit $status
