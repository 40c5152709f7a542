#!/usr/bin/env bash
# The Windows side of tools/package.sh: cross-builds cards as static 64-bit .exe files with
# Debian's MinGW-w64, stripped, into the output folder.
#   package_windows.sh --out DIR [--build DIR] [--host DIR]                   snowcard-a.exe, snowcard-b.exe
#   package_windows.sh --out DIR [--build DIR] [--host DIR] <name> <folder>   <name>.exe ('-' for '_')
# A card of one's own is card A's .exe with the folder's card written into its slot (no program
# compiled for it): its files are checked and laid out under the rules of the native own card
# (snowcard_embed --slot), and the slot filled by snowcard_program_fill, as a maker page fills it.
# The build folder (default build-windows/) is the same for both, so card A is built once.
# The libraries come from tools/cross_deps.sh windows (built once into ~/.cache/snowcard/windows);
# the build's own tools (the data embedder, the font packer, the icon makers, paint, the slot's
# filler) from the native build of this project that --host names, built there as needed, else
# from one made in <build>/host.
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

build=${build:-$root/build-windows} own=''
if [ $# -eq 2 ]; then
  if [ ! -d "$2" ]; then
    echo "package: $2: no such folder" >&2
    exit 1
  fi
  # The name is the .exe's, as a card's own program would be named.
  if [[ ! $1 =~ ^[a-z0-9][a-z0-9_-]+$ ]]; then
    echo "package: card name \"$1\": use lower-case letters, digits, '_' and '-' (at least two, starting with a" \
      "letter or digit)" >&2
    exit 1
  fi
  own=$1 folder=$(realpath "$2") cards=snowcard_a
else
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
  snowcard_program_fill >/dev/null

# An own card's data, checked and laid out as a program's would be, for card A's slot.
if [ -n "$own" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if ! "$host/assets/embed/snowcard_embed" --folder "$folder" --common "$root/asset_sets/common" \
    --slot "$work/card.slot"; then
    echo "package: the card was not built (an asset that breaks a rule is named above, with the rule)" >&2
    exit 1
  fi
fi

cmake -S "$root" -B "$build/cards" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DSNOWCARD_WINDOWS_PREFIX="$prefix" -DSNOWCARD_HOST_BUILD="$host" \
  ${SNOWCARD_WERROR:+-DSNOWCARD_WERROR=ON} -DSNOWCARD_TESTS=OFF -DSNOWCARD_BENCH=OFF >/dev/null
# shellcheck disable=SC2086 # the card names are plain words
if ! cmake --build "$build/cards" -j"$(nproc)" --target $cards; then
  echo "package: the card was not built (an asset that breaks a rule is named above, with the rule)" >&2
  exit 1
fi
# strip_card <program> <stripped copy>: the copy keeps the time the linker wrote in its header (strip
# would write its own time there, so that two copies of one program differ), read from the PE
# header: the 32-bit offset at 0x3c, then the signature and two 16-bit fields before the time.
strip_card() {
  local header stamp
  header=$(od -An -t u4 -j 60 -N 4 "$1")
  stamp=$(od -An -t u4 -j $((header + 8)) -N 4 "$1")
  SOURCE_DATE_EPOCH=$((stamp)) x86_64-w64-mingw32-strip -o "$2" "$1"
}
mkdir -p "$out"
if [ -n "$own" ]; then
  exe=$out/${own//_/-}.exe
  strip_card "$build/cards/app/snowcard_a.exe" "$work/snowcard-a.exe"
  "$host/assets/embed/snowcard_program_fill" "$work/snowcard-a.exe" "$work/card.slot" "$exe"
  echo "package: $exe generated"
  exit 0
fi
for card in $cards; do
  strip_card "$build/cards/app/$card.exe" "$out/${card//_/-}.exe"
  echo "package: $out/${card//_/-}.exe generated"
done
