#!/usr/bin/env bash
# Benchmarks (not tests): the call stacks of 10 threads 40 frames deep,
# resolved against a bare walk of the same stacks, and every instruction
# start of Mendora.exe's code resolved against decoding it, under Wine.
# Prints the times and ratios.   bash scripts/bench-stacks.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh"
status=0
"$root/cmake/wine-run.sh" "$root/build/win/bench/stack_bench.exe" "Z:$root/build/win/app/Mendora.exe" || status=$?
"$root/cmake/wine-session.sh" end
exit $status
