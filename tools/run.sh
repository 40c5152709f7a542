#!/usr/bin/env bash
# Installs what is missing, builds the cards and starts one: tools/run.sh [a|b] (default a).
set -euo pipefail
cd "$(dirname "$0")/.."
card=${1:-a}
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target "snowcard_${card}"
exec ./build/app/"snowcard_${card}"
