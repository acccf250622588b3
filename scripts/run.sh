#!/usr/bin/env bash
# Sets up what is missing, builds, and runs Mendora under Wine: on the
# caller's display when there is one, otherwise on a virtual one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
# shellcheck source=env.sh
source "$root/scripts/env.sh"
exe="$root/build/win/app/Mendora.exe"
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$exe" "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" wine "$exe" "$@"
