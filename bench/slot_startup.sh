#!/usr/bin/env bash
# Start-up to the first presented picture and the peak resident size up to it, for card A's
# program with the most a slot's reader takes written into its slot (bench/worst_slots.cpp: the
# longest words, the largest icon, both) beside the same program with the standard card in its
# slot, alternating, in one X server. Prints every run, the medians, and each slot's medians as a
# ratio of the standard card's.
# Usage: xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash bench/slot_startup.sh <build> [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/worst_slots" "$root" "$work"
names=(standard longest_words largest_icon all_at_once)
for name in "${names[@]}"; do
  "$build/assets/embed/snowcard_program_fill" "$build/app/snowcard_a" "$work/$name.slot" "$work/snowcard_$name"
done
shim=$build/bench/libfirst_present_shim.so
declare -A start rss
for ((i = 0; i < runs; i++)); do
  for name in "${names[@]}"; do
    t0=$(date +%s%N)
    out=$(SDL_AUDIODRIVER=dummy LD_PRELOAD=$shim /usr/bin/time -f '%M' -o "$work/rss" "$work/snowcard_$name" \
      2>/dev/null)
    wall1=$(tail -1 <<<"$out" | cut -d' ' -f1)
    start[$name]+=" $(( (wall1 - t0) / 1000000 ))"
    rss[$name]+=" $(( $(tail -1 "$work/rss") / 1024 ))"
  done
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
base_start=$(median ${start[standard]})
base_rss=$(median ${rss[standard]})
for name in "${names[@]}"; do
  s=$(median ${start[$name]})
  r=$(median ${rss[$name]})
  echo "$name"
  echo "  first picture: ${start[$name]} -> median $s ms ($(awk -v a="$s" -v b="$base_start" 'BEGIN { printf "%.2fx", a / b }') the standard card's)"
  echo "  peak RSS:      ${rss[$name]} -> median $r MB ($(awk -v a="$r" -v b="$base_rss" 'BEGIN { printf "%.2fx", a / b }') the standard card's)"
done
