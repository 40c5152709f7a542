#!/usr/bin/env bash
# The card maker's keystroke-to-note and photo-to-preview times, desktop and 4x throttled
# (bench/web_maker.mjs), pages taken turn about.
# Usage: bash bench/web_maker.sh <rounds> <maker.html>...   Needs the web tests' harness, which
# tests/web/run.sh installs (puppeteer-core in ~/.cache/snowcard/web-node).
set -euo pipefail
. "$(dirname "$0")/web_harness.sh"
web_bench web_maker "$@"
