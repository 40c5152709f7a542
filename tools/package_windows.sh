#!/usr/bin/env bash
# The Windows side of tools/package.sh: cross-builds cards as static 64-bit .exe files with
# Debian's MinGW-w64, stripped, into the output folder.
#   package_windows.sh --out DIR [--build DIR] [--host DIR] [<name> <folder>]
# The libraries come from tools/cross_deps.sh windows (built once into ~/.cache/snowcard/windows);
# the build's own tools (the data embedder, the font packer, the icon makers, paint) from the
# native build of this project that --host names, built there as needed, else from one made in
# <build>/host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/out
build='' host=''
while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do
  case $1 in
    --out) out=$(realpath -m "$2") ;;
    --build) build=$(realpath -m "$2") ;;
    --host) host=$(realpath -m "$2") ;;
    *) echo "package_windows: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

configure=(-DSNOWCARD_TESTS=OFF -DSNOWCARD_BENCH=OFF)
if [ $# -eq 2 ]; then
  if [ ! -d "$2" ]; then
    echo "package: $2: no such folder" >&2
    exit 1
  fi
  build=${build:-$root/build-card-windows}
  cards=$1
  configure+=("-DSNOWCARD_CARD=$1:$(realpath "$2")")
else
  build=${build:-$root/build-windows}
  cards="snowcard_a snowcard_b"
fi

bash "$root/tools/setup.sh"
prefix=$(bash "$root/tools/cross_deps.sh" windows | tail -n 1)

if [ -z "$host" ]; then
  host=$build/host
  cmake -S "$root" -B "$host" -DCMAKE_BUILD_TYPE=Release -DSNOWCARD_TESTS=OFF -DSNOWCARD_BENCH=OFF >/dev/null
fi
[ -f "$host/host_tools.cmake" ] || { echo "package: $host: not a configured native build of this project" >&2; exit 1; }
cmake --build "$host" -j"$(nproc)" --target snowcard_embed snowcard_embed_font snowcard_desktop_icon snowcard_windows_icon paint \
  >/dev/null

cmake -S "$root" -B "$build/cards" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSNOWCARD_WINDOWS_PREFIX="$prefix" -DSNOWCARD_HOST_BUILD="$host" \
  ${SNOWCARD_WERROR:+-DSNOWCARD_WERROR=ON} "${configure[@]}" >/dev/null
# shellcheck disable=SC2086 # the card names are plain words
if ! cmake --build "$build/cards" -j"$(nproc)" --target $cards; then
  echo "package: the card was not built (an asset that breaks a rule is named above, with the rule)" >&2
  exit 1
fi
mkdir -p "$out"
for card in $cards; do
  x86_64-w64-mingw32-strip -o "$out/${card//_/-}.exe" "$build/cards/app/$card.exe"
  echo "package: $out/${card//_/-}.exe generated"
done
