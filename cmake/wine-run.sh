#!/usr/bin/env bash
# Emulator for CTest and test discovery: runs a Windows program in the
# project's Wine session, on the session's Xvfb display.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../scripts/env.sh
source "$here/../scripts/env.sh"
# The session is held (shared) from before it is ensured until the program
# ends, by the flock process above this script: a run that ends the session
# meanwhile leaves it alone. Only flock holds it (-o): nothing the program
# leaves running keeps the session.
if [ -z "${MENDORA_WINE_SESSION_HELD:-}" ]; then
  mkdir -p "$WINEPREFIX.session"
  MENDORA_WINE_SESSION_HELD=1 exec flock -s -o "$WINEPREFIX.session/users" "$0" "$@"
fi
unset MENDORA_WINE_SESSION_HELD
display="$("$here/wine-session.sh" ensure)" || exit 1
export DISPLAY=":$display"
exec wine "$@"
