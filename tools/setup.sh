#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing the card need.
# Idempotent: installs only what is missing. Works as root or through sudo.
set -euo pipefail

# fonts-urw-base35 holds the font "Times" is matched to (Nimbus Roman); fonts-liberation2 the face
# the web page carries, which the font tests also take from memory; fonts-dejavu-core the symbol
# face (DejaVu Sans) the cards draw what those lack from, whose symbols fonttools' pyftsubset cuts
# out at build time for the programs to carry. fontconfig builds the system's font cache when fonts are installed; without that cache the card's first run scans the
# font folders (0.3 s measured) and fontconfig writes a cache under the user's home. libx11-dev:
# the desktop's text dpi is read from the X server. x11-xserver-utils gives the tests xrdb,
# x11-utils xmessage (a window that takes the focus), libxfixes-dev the tests' cursor check.
# libjpeg-dev: the build step reads a card's own JPEG picture. ccache keeps the test command's
# compiled objects between runs. valgrind: the benchmarks count instructions under callgrind, and
# its header (valgrind/callgrind.h) is compiled into their shim.
# The LZMA SDK: Debian 12 packages it as lzma-dev; Debian 13 does not, and its own 7zip source
# package, which holds the same SDK in a newer version, is unpacked into the cache folder instead
# (cmake/lzma.cmake finds either).
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libmodplug-dev libpng-dev libjpeg-dev libopenjp2-7-dev libopenjp2-tools
  libfreetype-dev libfontconfig-dev fonts-urw-base35 fonts-liberation2 fonts-dejavu-core fonttools
  libx11-dev libxfixes-dev
  fontconfig
  x11-xserver-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang
  xvfb xauth xdotool x11-utils imagemagick
  dpkg-dev desktop-file-utils file
  ccache valgrind
)

# The sanitizer and fuzzer runtime of the system's clang, whatever its version: libclang-rt-dev
# (Debian 12 and later, current Ubuntu) depends on the one that matches. Older releases ship the
# runtime with clang itself and do not offer the package.
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/deps/common.sh"
# Which packages the release offers is read from apt's lists: a system that has none yet (a fresh
# install or container) reads them first.
if ! apt-cache show build-essential >/dev/null 2>&1; then deps_apt_get update -qq; fi

if apt-cache show libclang-rt-dev >/dev/null 2>&1; then packages+=(libclang-rt-dev); fi
lzma_from_source=
if apt-cache show lzma-dev >/dev/null 2>&1; then packages+=(lzma-dev); else lzma_from_source=1; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "setup: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  deps_apt_get update -qq
  deps_apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -n "$lzma_from_source" ] && [ ! -f "$deps_src/7zip/.unpacked" ]; then
  echo "setup: unpacking the LZMA SDK from Debian's 7zip source package into $deps_src/7zip"
  deps_source 7zip >/dev/null
fi
