# Sourced by the web benchmarks: runs bench/<script>.mjs (the first argument) with the web tests'
# harness, which tests/web/run.sh installs (puppeteer-core in ~/.cache/snowcard/web-node), passing
# the other arguments on.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${SNOWCARD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/snowcard}
harness=$cache/web-node/$(sha256sum "$root/tests/web/package-lock.json" | cut -c1-16)
web_bench() {
  local script=$1
  shift
  [ -f "$harness/.installed" ] || { echo "$script: run tests/web/run.sh once first (no $harness)" >&2; exit 1; }
  cp "$root/bench/$script.mjs" "$root/tests/web/photo.mjs" "$harness/"
  node "$harness/$script.mjs" "$@"
}
