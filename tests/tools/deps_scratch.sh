# Sourced by the tests of tools/deps/: a scratch folder ($work, removed at exit) holding the cache
# folder, tools/deps/common.sh loaded over it, and fail(), which counts failures.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SNOWCARD_CACHE=$work/cache
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/deps/common.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
