#!/usr/bin/env bash
# Builds the cards as web pages, each one self-contained .html file (the program as WebAssembly
# and all its data inside) that runs opened from disk and loads nothing:
#   tools/web.sh                    out/snowcard-a.html and out/snowcard-b.html
#   tools/web.sh <name> <folder>    out/<name>.html ('-' for '_') from a folder holding flakes.png and
#                                   banner.png, under the rules of the native own card: the slot page
#                                   (the web card with an empty data area) with the folder's card
#                                   written into its slot (no program compiled for it)
# Options, before or after the rest: --out DIR (default out/), --build DIR (the pages' build folder,
# default build-web/), --host DIR (a native build of this project
# whose tools, the asset embedder and the font packer, the build runs; they are built there as
# needed; default build-host/, made here), --tapped (the tests' pages, <name>-tapped.html: the PCM
# the card pulls also goes to the page's snowcardPcmTap; tests/web/run.sh), --maker EXE (instead
# of the cards, the card maker out/snowcard-maker.html, carrying the slot page and EXE, card A's
# Windows program: tools/package.sh maker). Installs what it needs (Debian's emscripten among it)
# and builds the libraries into ~/.cache/snowcard/web (tools/cross_deps.sh web).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2
  exit 2
}

out=$root/out build='' host='' page_suffix='' maker=''
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --out | --build | --host | --maker)
      [ $# -ge 2 ] || usage
      case $1 in
        --out) out=$(realpath -m "$2") ;;
        --build) build=$(realpath -m "$2") ;;
        --host) host=$(realpath -m "$2") ;;
        --maker) maker=$(realpath -m "$2") ;;
      esac
      shift 2
      ;;
    --tapped) page_suffix=_tapped; shift ;;
    --*) usage ;;
    *) args+=("$1"); shift ;;
  esac
done
set -- ${args[@]+"${args[@]}"}

build=${build:-$root/build-web} own=''
case $# in
  0)
    cards=(snowcard_a snowcard_b)
    if [ -n "$maker" ]; then
      [ -f "$maker" ] || { echo "web: $maker: no such file (card A's Windows program for the maker)" >&2; exit 1; }
      cards=(snowcard_maker)
    fi
    ;;
  2)
    [ -z "$maker" ] || usage
    [ -d "$2" ] || { echo "web: $2: no such folder" >&2; exit 1; }
    # The name is the page's, as a card's own binary would be named.
    if [[ ! $1 =~ ^[a-z0-9][a-z0-9_-]+$ ]]; then
      echo "web: card name \"$1\": use lower-case letters, digits, '_' and '-' (at least two, starting with a" \
        "letter or digit)" >&2
      exit 1
    fi
    own=$1 folder=$(realpath "$2") cards=(snowcard_slot_page)
    ;;
  *) usage ;;
esac

bash "$root/tools/setup.sh"
prefix=$(bash "$root/tools/cross_deps.sh" web | tail -n 1)
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The asset embedder and the font packer run on this machine, from a native build.
if [ -z "$host" ]; then
  host=$root/build-host
  cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNOWCARD_TESTS=OFF -DSNOWCARD_BENCH=OFF >/dev/null
fi
[ -f "$host/host_tools.cmake" ] || { echo "web: $host: not a configured native build of this project" >&2; exit 1; }
cmake --build "$host" -j"$(nproc)" --target snowcard_embed snowcard_embed_font snowcard_web_pack snowcard_page_fill

# An own card's data, checked and laid out as a program's would be, for the slot page's slot.
if [ -n "$own" ]; then
  slot=$(mktemp)
  trap 'rm -f "$slot"' EXIT
  if ! "$host/assets/embed/snowcard_embed" --folder "$folder" --common "$root/asset_sets/common" --slot "$slot"; then
    echo "web: the page was not made (an asset that breaks a rule is named above, with the rule)" >&2
    exit 1
  fi
fi

flags="-Oz -DNDEBUG"
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_C_FLAGS_MINSIZEREL="$flags" -DCMAKE_CXX_FLAGS_MINSIZEREL="$flags" -DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL=-Oz \
  -DSNOWCARD_WEB_PREFIX="$prefix" -DSNOWCARD_HOST_BUILD="$host" -DSNOWCARD_MAKER_PROGRAM="$maker" >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target "${cards[@]/%/$page_suffix}"; then
  echo "web: the page was not built (an asset that breaks a rule is named above, with the rule)" >&2
  exit 1
fi
mkdir -p "$out"
if [ -n "$own" ]; then
  page=$out/${own//_/-}${page_suffix//_/-}.html
  "$host/assets/embed/snowcard_page_fill" "$build/app/snowcard_slot_page$page_suffix.html" "$slot" "$page"
  echo "web: $page ($(stat -c %s "$page") bytes)"
  exit 0
fi
for card in "${cards[@]}"; do
  page=$out/${card//_/-}${page_suffix//_/-}.html
  cp "$build/app/$card$page_suffix.html" "$page"
  echo "web: $page ($(stat -c %s "$page") bytes)"
done
