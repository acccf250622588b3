#!/usr/bin/env bash
# Fuzzes the foreign debug readers (MAP text, binary format, TD32, loaded
# image) with libFuzzer under AddressSanitizer, in its own clang tree
# (build/fuzz). Arguments go to the fuzzer; by default it runs 60 seconds.
#   bash scripts/fuzz-debuginfo.sh                  # 60 s
#   bash scripts/fuzz-debuginfo.sh -max_total_time=600
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DMENDORA_FUZZ=ON >/dev/null
cmake --build "$root/build/fuzz" --target debuginfo_foreign_fuzzer debuginfo_fuzz_seeds -j 2
corpus="$root/build/fuzz/debuginfo-corpus"
mkdir -p "$corpus"
"$root/build/fuzz/tests/debuginfo/debuginfo_fuzz_seeds" "$corpus"
if [ $# -eq 0 ]; then set -- -max_total_time=60; fi
"$root/build/fuzz/tests/debuginfo/debuginfo_foreign_fuzzer" "$corpus" -max_len=16384 "$@"
