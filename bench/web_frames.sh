#!/usr/bin/env bash
# Where the web page's frame time goes (bench/web_frames.mjs): each page given beside an empty page
# and the least WebGL page, at each size. Usage: bash bench/web_frames.sh <seconds> <WxH[@ratio]>,...
# <page.html>...  e.g. bash bench/web_frames.sh 10 1366x768,1920x1080 build/web-pages/snowcard-a-tapped.html
# Needs the web tests' harness, which tests/web/run.sh installs (puppeteer-core in
# ~/.cache/snowcard/web-node).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${SNOWCARD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/snowcard}
harness=$cache/web-node/$(sha256sum "$root/tests/web/package-lock.json" | cut -c1-16)
[ -f "$harness/.installed" ] || { echo "web_frames: run tests/web/run.sh once first (no $harness)" >&2; exit 1; }
cp "$root/bench/web_frames.mjs" "$harness/"
node "$harness/web_frames.mjs" "$@"
