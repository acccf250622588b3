#!/usr/bin/env bash
# Emulator for CTest and test discovery: runs a Windows program in the
# project's Wine session, on the session's Xvfb display.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../scripts/env.sh
source "$here/../scripts/env.sh"
display="$("$here/wine-session.sh" ensure)" || exit 1
export DISPLAY=":$display"
exec wine "$@"
