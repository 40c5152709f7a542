#!/usr/bin/env bash
# Card A's program with an edited slot, each a row of the table below, on one Xvfb server: the
# cards an edited slot may hold (tests/fuzz/slot_seeds.cpp writes them into copies of the program).
# A refused slot says why under SNOWCARD_LOG and the card runs on the card it was built with; an
# accepted one runs as its card. Either way the card reaches its pictures, Escape ends it and it
# exits with 0: never 1 (Xlib's end), 134 (an uncaught exception), a signal, or a card that hangs.
# Usage: xvfb_slots_test.sh <slot_seeds> <card binary> <present trace shim>
set -u
. "$(dirname "$0")/../xvfb_common.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
seeds=$1
card=$2
export PRESENT_TRACE_SHIM=$3
export SDL_AUDIODRIVER=dummy
"$seeds" "$root" "$work/bytes" "$work/text" "$card" "$work/programs" || { echo "FAIL: slot_seeds"; exit 1; }

# name | what the slot line says after "the card built in shows: " (empty: no slot line, read)
table=$(cat <<'ROWS'
standard_b|
words_as_long_as_their_rooms|
icon_2048_one_bit|icon must be 8 bits per channel, is 1
banner_16384_one_bit|banner must be 8 bits per channel, is 1
background_16384_by_4096|the background must be 800 x 600, is 16384 x 4096
odd_word_300000|the odd-row word is 300000 bytes long, more than the 1024 its room of 256 pixels holds
ROWS
)

cat >"$work/main.sh" <<'INNER'
work=$1; table=$2
. "$3"
while IFS='|' read -r name reason; do
  card="$work/programs/$name"
  card_start "$work/$name.trace" "$work/$name.err" SNOWCARD_LOG=1
  wait_presents "$work/$name.trace" 2 && echo yes >"$work/$name.pictures"
  escape "$work/$name.trace" >/dev/null
  wait $pid; echo $? >"$work/$name.rc"
done <<<"$table"
INNER
bash "$xvfb_run" "-screen 0 1024x768x24 -noreset" bash "$work/main.sh" "$work" "$table" "$xvfb_session"

refused_line="snowcard: slot: the card data is refused, the card built in shows"
while IFS='|' read -r name reason; do
  rc=$(cat "$work/$name.rc" 2>/dev/null || echo none)
  said=$(grep -F "$refused_line" "$work/$name.err" 2>/dev/null)
  if [ -n "$reason" ]; then wanted="$refused_line: $reason"; else wanted=""; fi
  if [ "$rc" = 0 ] && [ -f "$work/$name.pictures" ] && [ "$said" = "$wanted" ]; then
    pass "$name: exit 0 after its pictures${reason:+, refused: $reason}"
  else
    fail "$name: rc=$rc, pictures $(cat "$work/$name.pictures" 2>/dev/null || echo no), slot line '$said', wanted '$wanted'; stderr: $(head -c 600 "$work/$name.err" 2>/dev/null)"
  fi
done <<<"$table"
exit $((failures > 0))
