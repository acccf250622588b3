#!/usr/bin/env bash
# Sending benchmark under Wine, not a test: the crash lab's report archive of
# about 1 MB sent to an SMTP server on loopback against the same message
# sent by Python's smtplib, median of five each; prints the ratio (goal: at
# most 3; the exit status is 1 when missed) and the time from the fault to
# the server's acceptance. Runs where no packet can leave the machine.
#   bash scripts/bench-send.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" >/dev/null
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
MENDORA_LOOPBACK_DISPLAY=1 bash "$root/tests/delivery/in-loopback-namespace.sh" /usr/bin/python3 \
  "$root/bench/send-bench.py" "$root/build/win/tools/crashlab/FaultraLab.exe" "$scratch/send"
