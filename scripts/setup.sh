#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine and
# prepares the 32-bit Wine prefix. Idempotent; fast when nothing is missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=env.sh
source "$here/env.sh"

packages=(
  wine wine32:i386 wine64 fonts-wine
  g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev libgcrypt-mingw-w64-dev
  googletest cmake ninja-build
  xvfb xauth imagemagick x11-utils
  g++ zlib1g-dev llvm-14-dev pxlib-dev libgcrypt20-dev
  clang-14 libclang-rt-14-dev lldb-14
  dpkg-dev
  unzip p7zip-full tzdata libxml2-utils
  firebird3.0-server firebird3.0-utils iproute2
  pngcheck python3-pil python3-aiosmtpd dnsmasq-base
  lighttpd lighttpd-mod-openssl tinyproxy python3-pyftpdlib openssl
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed || echo "$p"
  done
}

install_packages() {
  local missing
  missing="$(missing_packages)"
  [ -z "$missing" ] && return
  echo "setup: installing: $(echo $missing)"
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends $missing
  # The SQL tests start private Firebird servers: the package's own service,
  # where an init system started it, is not left running.
  if echo "$missing" | grep -qx firebird3.0-server && command -v systemctl >/dev/null &&
    systemctl is-active --quiet firebird3.0 2>/dev/null; then
    as_root systemctl disable --now firebird3.0 >/dev/null 2>&1 || true
  fi
  # Likewise the web tests start their own web server and proxy.
  local service
  for service in lighttpd tinyproxy; do
    if echo "$missing" | grep -qx "$service" && command -v systemctl >/dev/null &&
      systemctl is-active --quiet "$service" 2>/dev/null; then
      as_root systemctl disable --now "$service" >/dev/null 2>&1 || true
    fi
  done
}

# minizip is not packaged for mingw: build it from Debian's own zlib sources.
build_minizip() {
  [ -f "$MENDORA_DEPS/minizip/lib/libminizip.a" ] && return
  echo "setup: cross-building minizip from Debian's zlib sources"
  local src_list=/etc/apt/sources.list.d/mendora-deb-src.sources
  if ! apt-get source --print-uris zlib >/dev/null 2>&1; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$src_list" >/dev/null
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee /etc/apt/sources.list.d/mendora-deb-src.list >/dev/null
    fi
    as_root apt-get update -q
  fi
  local work
  work="$(mktemp -d)"
  # The security suite may list a version whose sources it no longer serves:
  # try each known version until one downloads.
  local version
  for version in $(apt-cache showsrc zlib | sed -n 's/^Version: //p'); do
    (cd "$work" && apt-get source -q --download-only "zlib=$version" >/dev/null 2>&1) && break
    rm -f "$work"/zlib_*
  done
  (cd "$work" && dpkg-source -x zlib_*.dsc zlib >/dev/null 2>&1)
  local mz="$work/zlib/contrib/minizip" out="$MENDORA_DEPS/minizip"
  mkdir -p "$out/lib" "$out/include/minizip"
  local cc=i686-w64-mingw32-gcc-posix objs=()
  for f in ioapi iowin32 zip unzip; do
    "$cc" -O2 -g -c "$mz/$f.c" -o "$work/$f.o" -I"$mz"
    objs+=("$work/$f.o")
  done
  i686-w64-mingw32-ar rcs "$out/lib/libminizip.a" "${objs[@]}"
  cp "$mz"/{ioapi.h,iowin32.h,zip.h,unzip.h,crypt.h} "$out/include/minizip/"
  rm -rf "$work"
}

prepare_wine_prefix() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$WINEPREFIX/.mendora-ready" ] && [ -f "$fonts/sserife.fon" ] && return
  echo "setup: preparing the 32-bit Wine prefix $WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  wineserver -w
  # This Wine does not find its own fonts in their shared folder; without them
  # "MS Sans Serif" falls back to a wider font and labels overflow.
  cp /usr/share/wine/fonts/* "$fonts/"
  touch "$WINEPREFIX/.mendora-ready"
}

install_packages
build_minizip
prepare_wine_prefix
