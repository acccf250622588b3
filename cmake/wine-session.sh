#!/usr/bin/env bash
# One Wine session for a whole build or test run: a persistent wineserver for
# the project's prefix and an Xvfb display that lives exactly as long as it.
#   wine-session.sh ensure   start both if needed; prints the display
#   wine-session.sh end      stop both and wait until they are gone, unless
#                            a program still holds the session
# The prefix, and so the session, is shared by every build tree and test run
# of the machine: wine-run.sh holds "users" (shared) while its program runs,
# and only a session nobody holds is ended.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=../scripts/env.sh
source "$root/scripts/env.sh"
state="$WINEPREFIX.session"
mkdir -p "$state"

server_alive() { wineserver -k0 2>/dev/null; }
display_alive() {
  local n
  n="$(cat "$state/display" 2>/dev/null)" || return 1
  [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$(cat "$state/xvfb.pid" 2>/dev/null)" 2>/dev/null
}

start_display() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 9>&- &
  echo $! >"$state/xvfb.pid"
  echo "$n" >"$state/display"
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$n" ] && return; sleep 0.05; done
  echo "wine-session: Xvfb :$n did not start" >&2
  exit 1
}

# The display follows the server: when the server exits, so does Xvfb.
start_watcher() {
  local xpid
  xpid="$(cat "$state/xvfb.pid")"
  setsid bash -c "while wineserver -k0 2>/dev/null; do sleep 1; done; kill $xpid 2>/dev/null" \
    </dev/null >/dev/null 2>&1 9>&- &
}

ensure() {
  exec 9>"$state/lock"
  flock 9
  if ! server_alive || ! display_alive; then
    display_alive || start_display
    export DISPLAY=":$(cat "$state/display")"
    wineserver -p60 2>/dev/null 9>&-
    # Services must not inherit the caller's pipes, or a test waits on them.
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&-
    start_watcher
  fi
  cat "$state/display"
}

end() {
  # Held while ending: a program that starts meanwhile waits for it, then
  # starts a new session.
  exec 8>>"$state/users"
  flock -xn 8 || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  local xpid
  xpid="$(cat "$state/xvfb.pid" 2>/dev/null)" || return 0
  kill "$xpid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$xpid" 2>/dev/null || break; sleep 0.05; done
  rm -f "$state/xvfb.pid" "$state/display"
}

case "${1:-}" in
  ensure) ensure ;;
  end) end ;;
  *) echo "usage: wine-session.sh ensure|end" >&2; exit 2 ;;
esac
