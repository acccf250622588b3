# Shared environment of the project's scripts: where the set-up puts things
# and how Wine is run. Sourced, not executed.
export MENDORA_DEPS="${MENDORA_DEPS:-/opt/mendora-deps}"
export WINEARCH=win32
export WINEPREFIX="${MENDORA_WINEPREFIX:-$MENDORA_DEPS/wine32}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
