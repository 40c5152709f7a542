#!/usr/bin/env bash
# Frames per second under Wine on Xvfb at 1920 x 1080, unpaced: the card's per-frame load
# (frame_rate.exe) with each of SDL's Windows renderers, beside SDL's own testsprite2 built the same
# way from Debian's SDL source (512 sprites, alpha blending). Prints one line per run.
# Usage: bench/wine_renderers.sh [seconds per run, default 10]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
. "$root/tools/deps/common.sh"
bash "$root/tools/package.sh" --out "$root/build-windows/out" --build "$root/build-windows" windows >/dev/null
prefix=$(bash "$root/tools/cross_deps.sh" windows | tail -n 1)
sdl_source=$(deps_source libsdl2)
cards=$root/build-windows/cards
cmake -S "$root" -B "$cards" -DSNOWCARD_BENCH=ON -DSNOWCARD_SDL_SOURCE="$sdl_source" >/dev/null
cmake --build "$cards" -j"$(nproc)" --target frame_rate testsprite2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
bash "$root/tests/windows/wine_prefix.sh" "$WINEPREFIX"
cp "$cards/bench/frame_rate.exe" "$cards/bench/testsprite2.exe" "$sdl_source/test/icon.bmp" "$work/"

cat >"$work/session.sh" <<'INNER'
set -u
work=$1; seconds=$2
cd "$work"
for renderer in opengl direct3d direct3d11; do
  SDL_RENDER_DRIVER=$renderer wine frame_rate.exe "$seconds" 2>/dev/null | tr -d '\r' | sed 's/^/card load: /'
  wine testsprite2.exe --renderer $renderer --geometry 1920x1080 --fullscreen-desktop --blend blend \
    --cyclealpha 515 >"$work/sprite.out" 2>&1 & pid=$!
  sleep "$seconds"
  xdotool keydown Escape; sleep 0.5; xdotool keyup Escape
  for _ in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  echo "testsprite2 $renderer: $(tr -d '\r' < "$work/sprite.out" | grep -i 'frames per second' | tail -n 1)"
done
wineserver -k 2>/dev/null
INNER
bash "$root/tests/xvfb_run.sh" "-screen 0 1920x1080x24 -noreset" bash "$work/session.sh" "$work" "$seconds"
