#!/usr/bin/env bash
# Builds the Paradox fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz-paradox and runs it for a while.
#   bash scripts/fuzz-paradox.sh [seconds]   (default 120)
# The corpus starts from the real tables and keyed tables with blank keys of
# every key type, and grows in build/fuzz-paradox/corpus;
# crashing inputs are left in build/fuzz-paradox/ as crash-*.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-120}"
out="$root/build/fuzz-paradox"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DMENDORA_FUZZ=ON >/dev/null
cmake --build "$out" --target paradox_fuzzer paradox_fuzz_seeds -- -j2

corpus="$out/corpus"
mkdir -p "$corpus"
fixtures="$root/../shared/fixtures/paradox"
if [ -d "$fixtures" ] && [ -z "$(ls -A "$corpus")" ]; then
  # Seeds: each small table with its .PX, in the target's input layout.
  python3 - "$fixtures" "$corpus" <<'PY'
import pathlib, struct, sys
src, dst = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
for db in src.rglob('*'):
    if db.suffix.lower() != '.db' or db.stat().st_size > 65535:
        continue
    px = [p for p in db.parent.iterdir() if p.stem.lower() == db.stem.lower() and p.suffix.lower() == '.px']
    body = db.read_bytes()
    (dst / (db.parent.name + '-' + db.name)).write_bytes(struct.pack('<H', len(body)) + body + (px[0].read_bytes() if px else b''))
PY
  # Keyed tables of every key type with blank keys, which the real tables lack.
  "$out/tests/engine/paradox_fuzz_seeds" "$corpus"
fi
cd "$out"
./tests/engine/paradox_fuzzer -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=1024 \
  -print_final_stats=1 "$corpus"
