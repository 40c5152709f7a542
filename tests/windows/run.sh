#!/usr/bin/env bash
# The Windows part of the test command: installs MinGW-w64 and Wine (Debian's packages), cross-builds
# both cards with tools/package.sh windows (warnings as errors; the libraries come from the cache
# folder, built on the first run; the data embedder and the icon makers from the native build),
# then runs them under Wine (wine_test.sh; its preloaded shim is built there with the X headers).
# Usage: run.sh <native build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1")
. "$root/tools/deps/common.sh"
deps_install g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools wine wine64 xvfb xdotool imagemagick \
  libopenjp2-tools libx11-dev libxext-dev
cmake --build "$native" -j"$(nproc)" --target background_check banner_check words_check module_to_wav >/dev/null
out=$root/build-windows/out
SNOWCARD_WERROR=1 bash "$root/tools/package.sh" --out "$out" --build "$root/build-windows" --host "$native" windows
bash "$root/tests/windows/wine_test.sh" "$out" "$native" "$root"
