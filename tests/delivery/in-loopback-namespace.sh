#!/usr/bin/env bash
# Runs a command where no packet can leave the machine: in network and mount
# namespaces of its own with only the loopback interface up, the system's DNS
# server set to 127.0.0.1, and a wineserver of its own (Wine's sockets are
# made by the wineserver, which must live in the same network namespace) on
# a copy-on-write view of the project's prefix.
# With MENDORA_LOOPBACK_DISPLAY=1 the programs get an Xvfb display of their
# own (1024x768), started in the namespace; otherwise none.
# Usage: in-loopback-namespace.sh COMMAND [ARGS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ "${MENDORA_LOOPBACK_NAMESPACE:-}" != 1 ]; then
  exec env MENDORA_LOOPBACK_NAMESPACE=1 unshare --net --mount bash "${BASH_SOURCE[0]}" "$@"
fi
# shellcheck source=../../scripts/env.sh
source "$here/../../scripts/env.sh"
mount --make-rprivate /
ip link set lo up

scratch="$(mktemp -d)"
mount -t tmpfs tmpfs "$scratch"
echo "nameserver 127.0.0.1" >"$scratch/resolv.conf"
mount --bind "$scratch/resolv.conf" /etc/resolv.conf
mkdir -p "$scratch/upper" "$scratch/work" "$scratch/tmp"
mount -t overlay overlay -o "lowerdir=$WINEPREFIX,upperdir=$scratch/upper,workdir=$scratch/work" "$WINEPREFIX"
# The wineserver's socket folder goes with the namespace.
export TMPDIR="$scratch/tmp"

unset DISPLAY
xvfb=""
if [ "${MENDORA_LOOPBACK_DISPLAY:-}" = 1 ]; then
  n=150
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  export DISPLAY=":$n"
fi
# A command may have ended the wineserver itself (a case that kills the
# programs mid-run); that must neither fail the run nor leave Xvfb behind.
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  umount "$WINEPREFIX" /etc/resolv.conf "$scratch" && rmdir "$scratch"
}
trap cleanup EXIT
wineserver -p60 </dev/null >/dev/null 2>&1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
"$@"
