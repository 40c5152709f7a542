#!/usr/bin/env bash
# Start-up time to the first presented picture: the card beside a minimal SDL program, alternating,
# in one Xvfb server at 1920 x 1080. Prints each run and the medians in ms.
# Usage: xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash bench/startup.sh <build> [runs]
set -eu
build=$1
runs=${2:-7}
shim=$build/bench/libfirst_present_shim.so
time_to_present() {
  local start end
  start=$(date +%s%N)
  end=$(SDL_AUDIODRIVER=dummy LD_PRELOAD=$shim "$1" 2>/dev/null | tail -1)
  echo $(( (end - start) / 1000000 ))
}
card=(); minimal=()
for ((i = 0; i < runs; i++)); do
  minimal+=("$(time_to_present "$build/bench/sdl_minimal_start")")
  card+=("$(time_to_present "$build/app/snowcard_a")")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
echo "minimal: ${minimal[*]} -> median $(median "${minimal[@]}") ms"
echo "card:    ${card[*]} -> median $(median "${card[@]}") ms"
