#!/usr/bin/env bash
# Start-up to the first presented picture: each card beside two minimal SDL programs (window,
# renderer, clear, present; and the same with one 800 x 600 picture uploaded and copied before the
# present), alternating, in one Xvfb server at 1920 x 1080. For each program it
# prints every run and the medians of: "start", ms from before exec to the first present; and the
# program's own work from the renderer's creation to the first present: "own" wall ms, "cpu" ms of
# the process (all threads), "faults" minor page faults.
# Usage: xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash bench/startup.sh <build> [runs] [card...]
# The cards default to <build>/app/snowcard_a; name others (an older build, say) to compare them.
set -eu
build=$(realpath "$1")
runs=${2:-7}
shift $(($# < 2 ? $# : 2))
cards=("$@")
[ ${#cards[@]} -gt 0 ] || cards=("$build/app/snowcard_a")
shim=$build/bench/libfirst_present_shim.so
programs=("$build/bench/sdl_minimal_start" "$build/bench/sdl_picture_start" "${cards[@]}")
declare -A start own cpu faults
for ((i = 0; i < runs; i++)); do
  for p in "${programs[@]}"; do
    t0=$(date +%s%N)
    out=$(SDL_AUDIODRIVER=dummy LD_PRELOAD=$shim "$p" 2>/dev/null)
    read -r wall0 cpu0 flt0 <<<"$(head -1 <<<"$out")"
    read -r wall1 cpu1 flt1 <<<"$(tail -1 <<<"$out")"
    start[$p]+=" $(( (wall1 - t0) / 1000000 ))"
    own[$p]+=" $(( (wall1 - wall0) / 100000 ))"  # tenths of a ms
    cpu[$p]+=" $(( (cpu1 - cpu0) / 100000 ))"
    faults[$p]+=" $(( flt1 - flt0 ))"
  done
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
tenths() { local out=""; for v in "$@"; do out+=" $(( v / 10 )).$(( v % 10 ))"; done; echo "$out"; }
base=$(median ${start[${programs[0]}]})
picture=$(median ${start[${programs[1]}]})
for p in "${programs[@]}"; do
  s=$(median ${start[$p]})
  echo "$p"
  echo "  start: ${start[$p]} -> median $s ms ($(awk -v a="$s" -v b="$base" -v c="$picture" 'BEGIN { printf "%.2fx the clear, %.2fx the picture", a / b, a / c }'))"
  echo "  own:   $(tenths ${own[$p]}) -> median$(tenths "$(median ${own[$p]})") ms"
  echo "  cpu:   $(tenths ${cpu[$p]}) -> median$(tenths "$(median ${cpu[$p]})") ms"
  echo "  faults: ${faults[$p]} -> median $(median ${faults[$p]})"
done
