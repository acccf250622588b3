#!/usr/bin/env bash
# Runs a command where no packet can leave the machine: in network and mount
# namespaces of its own with only the loopback interface up, the system's DNS
# server set to 127.0.0.1, and a wineserver of its own (Wine's sockets are
# made by the wineserver, which must live in the same network namespace) on
# a copy-on-write view of the project's prefix.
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
cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  umount "$WINEPREFIX" /etc/resolv.conf "$scratch" && rmdir "$scratch"
}
trap cleanup EXIT
wineserver -p60 </dev/null >/dev/null 2>&1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
"$@"
