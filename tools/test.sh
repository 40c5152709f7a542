#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test: the
# unit tests and a whole 1920-frame card run under AddressSanitizer, UBSan and LeakSanitizer, the
# threaded ones under ThreadSanitizer, bounded fuzzing runs of the data-block decoder, the
# unpacker and the picture loader, then the whole suite (unit and Xvfb tests) in the normal build,
# then the Windows cards cross-built with MinGW-w64 and run under Wine on Xvfb (tests/windows/run.sh),
# then the web page built with Debian's emscripten and run in headless Chromium (tests/web/run.sh).
# Both cross builds run the normal build's own tools (the data embedder, the font packer, the icon
# makers); the first run builds their libraries from Debian's sources into ~/.cache/snowcard/windows
# and ~/.cache/snowcard/web, and later runs build a library again only when its stamp differs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
# The native builds and the Windows cards compile through ccache, whose objects stay in the cache
# folder between runs: a fresh clone compiles only what no run before it compiled. Paths are taken
# relative to the clone, so that a clone anywhere finds them. (The web build's compiler, emcc, is
# left out.)
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${SNOWCARD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/snowcard}/ccache CCACHE_BASEDIR=$PWD \
    CCACHE_NOHASHDIR=1 CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSNOWCARD_WERROR=ON -DSNOWCARD_SANITIZE=ON \
  -DSNOWCARD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE xvfb

# The music's streaming thread beside the tests and the frame loop, under ThreadSanitizer: the
# music and streaming tests, the frame loop's, whole card runs with the music playing, start-ups
# that lose one allocation each (the music's thread among them), cards of one's own playing their
# tunes, fontconfig loaded ahead, and pictures (the card's background among them) decoded ahead.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DSNOWCARD_WERROR=ON -DSNOWCARD_TSAN=ON -DSNOWCARD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target music_tests fontconfig_tests card_tests card_assets_a_tests startup_memory_tests \
  own_card_test picture_tests
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads

bash tests/fuzz/run.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNOWCARD_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The Windows cards, cross-built with MinGW-w64 and run under Wine on Xvfb, and the web pages;
# both cross builds take their tools from build/.
bash tests/windows/run.sh build

unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
bash tests/web/run.sh build
