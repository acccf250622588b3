#!/usr/bin/env bash
# Benchmarks, not tests: verify against a sequential read of the table's
# files (goal 1.3) and rebuild against a plain copy of them (goal 2.5), under
# Wine, at 1,000,000 and 10,000,000 records unless counts are given. Each
# prints the medians of five runs of both sides, their ratio and the peak
# working set; the exit status is 1 when a ratio misses its goal.
#   bash scripts/bench.sh [verify|rebuild|all] [records...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
which="${1:-all}"
[ $# -gt 0 ] && shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1000000 10000000)
case "$which" in
  verify) programs=(verify-bench) ;;
  rebuild) programs=(rebuild-bench) ;;
  all) programs=(verify-bench rebuild-bench) ;;
  *) echo "usage: bash scripts/bench.sh [verify|rebuild|all] [records...]" >&2; exit 2 ;;
esac
bash "$root/scripts/build.sh" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"; "$root/cmake/wine-session.sh" end' EXIT
status=0
for program in "${programs[@]}"; do
  for count in "${counts[@]}"; do
    # One process per table, so that each peak working set is its own.
    "$root/cmake/wine-run.sh" "$root/build/win/bench/$program.exe" "Z:$work" "$count" </dev/null || status=1
  done
done
exit $status
