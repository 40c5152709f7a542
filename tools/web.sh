#!/usr/bin/env bash
# Builds the cards as web pages, each one self-contained .html file (the program as WebAssembly
# and all its data inside) that runs opened from disk and loads nothing:
#   tools/web.sh                    out/snowcard-a.html and out/snowcard-b.html
#   tools/web.sh <name> <folder>    out/<name>.html ('-' for '_') from a folder holding flakes.png and
#                                   banner.png, under the rules of the native own card
# Options first: --out DIR (default out/); --tapped (the tests' pages, <name>-tapped.html: the PCM
# the card pulls also goes to the page's snowcardPcmTap; tests/web/run.sh). Installs what it needs
# (Debian's emscripten among it), builds the libraries once into ~/.cache/snowcard/web
# (tools/cross_deps.sh web), the build's own tools natively in build-host/, the pages in
# build-web/ (build-web-card/ for an own card).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/out
page_suffix=
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --tapped) page_suffix=_tapped; shift ;;
    *) break ;;
  esac
done

configure=()
case $# in
  0) build=$root/build-web cards=(snowcard_a snowcard_b) ;;
  2)
    [ -d "$2" ] || { echo "web: $2: no such folder" >&2; exit 1; }
    build=$root/build-web-card cards=("$1")
    configure=("-DSNOWCARD_CARD=$1:$(realpath "$2")")
    ;;
  *) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac

bash "$root/tools/setup.sh"
prefix=$(bash "$root/tools/cross_deps.sh" web | tail -n 1)
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The asset embedder and the font packer run on this machine.
cmake -S "$root" -B "$root/build-host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNOWCARD_TESTS=OFF \
  -DSNOWCARD_BENCH=OFF >/dev/null
cmake --build "$root/build-host" -j"$(nproc)" --target snowcard_embed snowcard_embed_font

flags="-Oz -DNDEBUG"
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_C_FLAGS_MINSIZEREL="$flags" -DCMAKE_CXX_FLAGS_MINSIZEREL="$flags" -DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL=-Oz \
  -DSNOWCARD_WEB_PREFIX="$prefix" -DSNOWCARD_HOST_TOOLS="$root/build-host/assets/embed" "${configure[@]}" >/dev/null
if ! cmake --build "$build" -j"$(nproc)" --target "${cards[@]/%/$page_suffix}"; then
  echo "web: the page was not built (an asset that breaks a rule is named above, with the rule)" >&2
  exit 1
fi
mkdir -p "$out"
for card in "${cards[@]}"; do
  page=$out/${card//_/-}${page_suffix//_/-}.html
  cp "$build/app/$card$page_suffix.html" "$page"
  echo "web: $page ($(stat -c %s "$page") bytes)"
done
