#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test: the native tests,
# then the Windows tests under Wine (inside the project's own Xvfb).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
status=0
ctest --test-dir "$root/build/host" --output-on-failure "$@" || status=1
ctest --test-dir "$root/build/win" --output-on-failure "$@" || status=1
exit $status
