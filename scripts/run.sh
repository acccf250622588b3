#!/usr/bin/env bash
# Sets up what is missing, builds, and runs Mendora under Wine on the
# pharmacy's demo data (scripts/run-demo.sh):
#   run.sh [--reset-demo] [Mendora's own arguments]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --program
exec bash "$root/scripts/run-demo.sh" "$@"
