#!/usr/bin/env bash
# The web page's figures in headless Chromium (software WebGL): the page's size, the interval
# between animation frames over a whole 1920-frame run at 1366 x 768 and at 1920 x 1080
# (p50/p95/p99) beside an empty page's in the same browser, and the time from the click to the
# first frame of snow.
# Usage: bash bench/web_page.sh <native build folder> [figures.json]  (runs the page's tests once)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${2:-web_page_bench.json}")
bash "$root/tests/web/run.sh" "$1" --viewports 1366x768,1920x1080 --bench "$out"
ls -l "$1"/web-pages/*.html
