#!/usr/bin/env bash
# The load time of card pages from file:// to their prompt (bench/web_load.mjs), turn about.
# Usage: bash bench/web_load.sh <rounds> <page.html>...   Needs the web tests' harness, which
# tests/web/run.sh installs (puppeteer-core in ~/.cache/snowcard/web-node).
set -euo pipefail
. "$(dirname "$0")/web_harness.sh"
web_bench web_load "$@"
