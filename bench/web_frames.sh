#!/usr/bin/env bash
# Where the web page's frame time goes (bench/web_frames.mjs): each page given beside an empty page
# and the least WebGL page, at each size. Usage: bash bench/web_frames.sh <seconds> <WxH[@ratio]>,...
# <page.html>...  e.g. bash bench/web_frames.sh 10 1366x768,1920x1080 build/web-pages/snowcard-a-tapped.html
# Needs the web tests' harness, which tests/web/run.sh installs (puppeteer-core in
# ~/.cache/snowcard/web-node).
set -euo pipefail
. "$(dirname "$0")/web_harness.sh"
web_bench web_frames "$@"
