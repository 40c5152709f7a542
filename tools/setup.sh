#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that building, running and testing the card need.
# Idempotent: installs only what is missing. Works as root or through sudo.
set -euo pipefail

# fonts-urw-base35 holds the font "Times" is matched to (Nimbus Roman); fonts-liberation2 the face
# the web page carries, which the font tests also take from memory. fontconfig builds the
# system's font cache when fonts are installed; without that cache the card's first run scans the
# font folders (0.3 s measured) and fontconfig writes a cache under the user's home. libx11-dev:
# the desktop's text dpi is read from the X server. x11-xserver-utils gives the tests xrdb,
# x11-utils xmessage (a window that takes the focus), libxfixes-dev the tests' cursor check.
# libjpeg-dev: the build step reads a card's own JPEG picture. ccache keeps the test command's
# compiled objects between runs.
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libmodplug-dev libpng-dev libjpeg-dev libopenjp2-7-dev libopenjp2-tools lzma-dev
  libfreetype-dev libfontconfig-dev fonts-urw-base35 fonts-liberation2 libx11-dev libxfixes-dev
  fontconfig
  x11-xserver-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang
  xvfb xauth xdotool x11-utils imagemagick
  dpkg-dev desktop-file-utils file
  ccache
)

# The sanitizer and fuzzer runtime of the system's clang, whatever its version: libclang-rt-dev
# (Debian 12 and later, current Ubuntu) depends on the one that matches. Older releases ship the
# runtime with clang itself and do not offer the package.
if apt-cache show libclang-rt-dev >/dev/null 2>&1; then packages+=(libclang-rt-dev); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
