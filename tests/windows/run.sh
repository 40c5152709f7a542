#!/usr/bin/env bash
# The Windows part of the test command: installs MinGW-w64 and Wine (Debian's packages), cross-builds
# both cards with tools/package.sh windows (warnings as errors; the libraries come from the cache
# folder, built on the first run; the data embedder and the icon makers from the native build),
# makes a card of one's own from a folder written here (its own picture, a PNG, its own words, card
# B's flakes and banner) with tools/package.sh windows <name> <folder>, which fills card A's .exe,
# then runs them under Wine (wine_test.sh; its preloaded shim is built there with the X headers).
# Usage: run.sh <native build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1")
. "$root/tools/deps/common.sh"
deps_install g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools wine wine64 xvfb xdotool imagemagick \
  libopenjp2-tools libx11-dev libxext-dev
cmake --build "$native" -j"$(nproc)" --target background_check banner_check words_check module_to_wav slot_picture \
  >/dev/null
out=$root/build-windows/out
SNOWCARD_WERROR=1 bash "$root/tools/package.sh" --out "$out" --build "$root/build-windows" --host "$native" windows

# The folder of a card of one's own: a picture of 1000 x 640 (scaled and cut to 800 x 600), a blue
# to gold gradient swirled, and words beyond ASCII, each too wide for 50 points (set in 39 and 34).
own=$root/build-windows/own_card
rm -rf "$own"
mkdir -p "$own"
cp "$root/asset_sets/b/flakes.png" "$root/asset_sets/b/banner.png" "$own/"
printf ' Frohes Fest\nFür Anna & Ben\n' >"$own/words.txt"
convert -size 1000x640 gradient:'#1b3b6f-#f2d38a' -swirl 120 PNG24:"$own/picture.png"
SNOWCARD_WERROR=1 bash "$root/tools/package.sh" --out "$out" --build "$root/build-windows" --host "$native" \
  windows own_card "$own"

# What the command refuses, with exit 1, its own last line (package: ...) and no .exe: a folder that
# is not there, a name a card cannot take, a flake sheet that breaks its rule (the embedder's line
# names the file, the rule and the figure), before anything is built.
failures=0
bad=$root/build-windows/bad_card refused=$root/build-windows/refused
rm -rf "$bad"
mkdir -p "$bad"
cp "$root/asset_sets/b/banner.png" "$bad/banner.png"
cp "$root/asset_sets/b/banner.png" "$bad/flakes.png"
# name | folder | a line of what the command says
refusals=(
  "own_card|$root/build-windows/no_card|package: $root/build-windows/no_card: no such folder"
  "Own_Card|$own|package: card name \"Own_Card\": use lower-case letters, digits, '_' and '-'"
  "own_card|$bad|$bad/flakes.png: flake sheet must be 160 x 32, is 550 x 118"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r name folder says <<<"$refusal"
  rm -rf "$refused"
  status=0
  bash "$root/tools/package.sh" --out "$refused" --build "$root/build-windows" --host "$native" windows "$name" \
    "$folder" >"$refused.log" 2>&1 || status=$?
  if [ $status -eq 1 ] && grep -qF -- "$says" "$refused.log" && [ "$(tail -n 1 "$refused.log" | cut -c 1-9)" = "package: " ] &&
     [ -z "$(ls -A "$refused" 2>/dev/null)" ]; then
    echo "ok: package.sh windows $name $(basename "$folder") refused: exit 1, $(grep -F -- "$says" "$refused.log")"
  else
    echo "FAIL: package.sh windows $name $folder: exit $status, made $(ls "$refused" 2>/dev/null), said" \
      "$(tail -n 5 "$refused.log"), expected \"$says\""
    failures=$((failures + 1))
  fi
done

status=0
bash "$root/tests/windows/wine_test.sh" "$out" "$native" "$root" "$own" || status=$?
[ $status -eq 0 ] && [ $failures -eq 0 ]
