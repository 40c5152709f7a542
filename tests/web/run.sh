#!/usr/bin/env bash
# The web pages' tests: builds the pages with the PCM tap (tools/web.sh --tapped, with the native
# build's own tools), then drives cards A's and B's pages in headless Chromium
# (tests/web/page_test.mjs), and card A's in Firefox ESR and WebKitGTK on an X server of its own
# (tests/web/engines.mjs), with the native build's checkers and libmodplug's own rendering of the
# module as the references; and card A's page with card B's data written into its slot
# (tests/web/slot_test.mjs); and the card maker (tools/web.sh --maker, carrying card A's Windows
# program from tools/package.sh windows) over the build step tests' table of card folders
# (tests/web/maker_test.mjs), with the Windows program it saves run under Wine
# (tests/windows/wine_test.sh) and one card made in it in Firefox ESR and WebKitGTK as well.
# Usage: tests/web/run.sh <native build folder> [page_test.mjs options: --viewports WxH,...
# --bench FILE --only GROUPS, where the groups slot and maker name the slot and maker tests, which
# --only without them leaves out]. puppeteer-core comes from npm at the version package-lock.json
# names, kept in ~/.cache/snowcard/web-node; no browser is downloaded (Debian's chromium,
# firefox-esr and webkit2gtk-driver are used).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1")
shift
. "$root/tools/deps/common.sh"
deps_install chromium firefox-esr webkit2gtk-driver xvfb xdotool fonts-liberation2 libopenjp2-tools
# Node and npm from Debian, unless a Node of another source (which brings its own npm) is there.
command -v node >/dev/null || deps_install nodejs
command -v npm >/dev/null || deps_install npm

pages=$native/web-pages
bash "$root/tools/web.sh" --out "$pages" --host "$native" --tapped
cmake --build "$native" -j"$(nproc)" --target background_check banner_check words_check snow_check snow_state_check scaled_check \
  module_to_wav snowcard_page_fill snowcard_program_fill write_own_card_folder >/dev/null
only=''
for ((i = 1; i < $#; i++)); do
  if [ "${!i}" = --only ]; then j=$((i + 1)) && only=${!j}; fi
done

# The harness and its locked modules, installed once per lock file.
lock_sum=$(sha256sum "$root/tests/web/package-lock.json" | cut -c1-16)
harness=$SNOWCARD_CACHE/web-node/$lock_sum
if [ ! -f "$harness/.installed" ]; then
  rm -rf "$harness" && mkdir -p "$harness"
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$harness/"
  (cd "$harness" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  touch "$harness/.installed"
fi
cp "$root/tests/web/page_test.mjs" "$root/tests/web/engines.mjs" "$root/tests/web/slot_test.mjs" \
  "$root/tests/web/maker_test.mjs" "$root/tests/web/harness.mjs" "$root/tests/web/photo.mjs" "$harness/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
opj_decompress -i "$root/asset_sets/common/background.j2k" -o "$work/background.png" >/dev/null 2>&1
"$native/tools/compose/module_to_wav" "$root/asset_sets/common/music.mod" "$work/ref.wav" 12 >/dev/null
tail -c +45 "$work/ref.wav" > "$work/ref.raw"  # the 44-byte WAV header
status=0
engines_maker=()
page_groups=$(tr ',' '\n' <<<"$only" | grep -vxE 'slot|maker' || true)
if [ -z "$only" ] || [ -n "$page_groups" ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 node "$harness/page_test.mjs" --page "$pages/snowcard-a-tapped.html" --work "$work" \
    --page-b "$pages/snowcard-b-tapped.html" --banner-b "$root/asset_sets/b/banner.png" \
    --checks "$native/tests/app" --background "$work/background.png" --banner "$root/asset_sets/a/banner.png" \
    --reference "$work/ref.raw" "$@" || status=1
fi
if [ -z "$only" ] || [[ ",$only," == *,slot,* ]]; then
  "$native/assets/embed/snowcard_embed" --folder "$root/asset_sets/b" --common "$root/asset_sets/common" \
    --slot "$work/b.slot" >/dev/null
  # The cards an edited slot may hold, as slot text (tests/fuzz/slot_seeds.cpp).
  "$native/tests/app/slot_seeds" "$root" "$work/crafted-bytes" "$work/crafted"
  PUPPETEER_SKIP_DOWNLOAD=1 node "$harness/slot_test.mjs" --page "$pages/snowcard-a-tapped.html" --work "$work" \
    --slot-b "$work/b.slot" --fill "$native/assets/embed/snowcard_page_fill" --banner "$root/asset_sets/a/banner.png" \
    --banner-b "$root/asset_sets/b/banner.png" --checks "$native/tests/app" --background "$work/background.png" \
    --crafted "$work/crafted" || status=1
fi
if [ -z "$only" ] || [[ ",$only," == *,maker,* ]]; then
  # The maker carries the slot page from the same build as the pages above, and card A's .exe.
  windows=$root/build-windows
  SNOWCARD_WERROR=1 bash "$root/tools/package.sh" --out "$windows/out" --build "$windows" --host "$native" windows \
    >/dev/null
  bash "$root/tools/web.sh" --out "$pages" --host "$native" --tapped --maker "$windows/out/snowcard-a.exe"
  "$native/tests/assets/write_own_card_folder" --table "$work/table"
  mkdir -p "$work/maker-saved"
  PUPPETEER_SKIP_DOWNLOAD=1 node "$harness/maker_test.mjs" --maker "$pages/snowcard-maker-tapped.html" \
    --page "$root/build-web/app/snowcard_slot_page_tapped.html" --exe "$windows/out/snowcard-a.exe" --table "$work/table" \
    --embed "$native/assets/embed/snowcard_embed" --fill "$native/assets/embed/snowcard_page_fill" \
    --program-fill "$native/assets/embed/snowcard_program_fill" --common "$root/asset_sets/common" \
    --checks "$native/tests/app" --module-to-wav "$native/tools/compose/module_to_wav" --work "$work" \
    --saved "$work/maker-saved" || status=1
  # The Windows program the maker saved from all_five, run under Wine as the Windows tests run a
  # card of one's own.
  deps_install wine wine64 xdotool imagemagick libx11-dev libxext-dev
  bash "$root/tests/windows/wine_test.sh" "$work/maker-saved" "$native" "$root" "$work/table/good/all_five" own ||
    status=1
  # The maker in the other engines makes all_five's page, as the command line makes it.
  "$native/assets/embed/snowcard_embed" --folder "$work/table/good/all_five" --common "$root/asset_sets/common" \
    --slot "$work/all_five.slot" >/dev/null
  "$native/assets/embed/snowcard_page_fill" "$root/build-web/app/snowcard_slot_page_tapped.html" "$work/all_five.slot" \
    "$work/all_five.html"
  engines_maker=(--maker "$pages/snowcard-maker-tapped.html" --folder "$work/table/good/all_five"
    --expect "$work/all_five.html")
fi
# Card A's page in Firefox ESR and WebKitGTK, on an X server of its own.
bash "$root/tests/xvfb_run.sh" "-screen 0 1920x1080x24" env PUPPETEER_SKIP_DOWNLOAD=1 node "$harness/engines.mjs" \
  --page "$pages/snowcard-a-tapped.html" --banner "$root/asset_sets/a/banner.png" --background "$work/background.png" \
  --checks "$native/tests/app" --work "$work" "${engines_maker[@]}" || status=1
exit $status
