#!/usr/bin/env bash
# The load time of card pages from file:// to their prompt (bench/web_load.mjs), turn about.
# Usage: bash bench/web_load.sh <rounds> <page.html>...   Needs the web tests' harness, which
# tests/web/run.sh installs (puppeteer-core in ~/.cache/snowcard/web-node).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${SNOWCARD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/snowcard}
harness=$cache/web-node/$(sha256sum "$root/tests/web/package-lock.json" | cut -c1-16)
[ -f "$harness/.installed" ] || { echo "web_load: run tests/web/run.sh once first (no $harness)" >&2; exit 1; }
cp "$root/bench/web_load.mjs" "$harness/"
node "$harness/web_load.mjs" "$@"
