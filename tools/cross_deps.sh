#!/usr/bin/env bash
# Builds the libraries of one cross target from Debian's source packages into its cache folder:
# `bash tools/cross_deps.sh web|windows` echoes the folder (its include/ and lib/ hold the
# libraries) on its last line. A library whose stamp matches (the same build steps, compiler and
# source version) is not built again, so a second run with the cache in place does nothing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/deps/common.sh"

target=${1:-}
case "$target" in
  web | windows) . "$here/deps/$target.sh" ;;
  *) echo "usage: cross_deps.sh web|windows" >&2; exit 2 ;;
esac
prefix=$SNOWCARD_CACHE/$target
mkdir -p "$prefix"
# Each target's file defines deps_build_<target> <prefix>, which builds each library with
# deps_library (tools/deps/common.sh).
"deps_build_$target" "$prefix"
echo "$prefix"
