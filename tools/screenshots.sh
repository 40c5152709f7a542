#!/usr/bin/env bash
# Takes the README's pictures again: each card as it plays, on a 1366 x 768 Xvfb screen 4 s in,
# scaled to 960 x 540 as JPEG into docs/snowcard_<card>.jpg. Usage: tools/screenshots.sh
# (builds the cards in build/ first; needs no display or sound card).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target snowcard_a snowcard_b >/dev/null
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/session.sh" <<'INNER'
set -u
SDL_AUDIODRIVER=dummy "$1" & pid=$!
sleep 4
import -window root "$2"
xdotool keydown Escape; sleep 0.1; xdotool keyup Escape
wait $pid
INNER

for card in a b; do
  xvfb-run -a -s "-screen 0 1366x768x24" bash "$work/session.sh" "build/app/snowcard_$card" "$work/$card.png"
  convert "$work/$card.png" -resize 960x540 -strip -quality 85 "docs/snowcard_$card.jpg"
  echo "docs/snowcard_$card.jpg: $(stat -c %s "docs/snowcard_$card.jpg") bytes"
done
