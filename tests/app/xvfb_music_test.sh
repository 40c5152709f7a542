#!/usr/bin/env bash
# The card's sound and first pictures under Xvfb, with SDL's disk audio driver writing what the
# device plays to a file. The PCM must equal libmodplug's own rendering of the module under the
# card's settings (module_to_wav) byte for byte, for 10 s from the first sample of music (the
# silence the device plays before the music starts aside), and stderr must stay empty. The first
# picture (held on the screen: the card stops itself before its second present until it is let go)
# must be the background alone, centred and exact to the last pixel, black around it; a later
# screenshot must show it where the snow leaves it. Then a run with SDL's own choice of sound
# driver: on a machine without a sound card (CI) that is ALSA failing to open, and stderr must stay
# empty.
# Usage: xvfb_music_test.sh <card> <module_to_wav> <music.mod> <background.j2k> <background_check>
#                          <present trace shim>
set -u
. "$(dirname "$0")/../xvfb_common.sh"
card=$1
to_wav=$2
module=$3
background=$4
check=$5
export PRESENT_TRACE_SHIM=$6

chunk=16384              # the device's buffer: 4096 frames of 16-bit stereo
compare=$((44100 * 4 * 10))  # 10 s

# The music starts just before the first picture is shown; the recording is stopped once it holds
# 10 s and two device buffers more from there.
cat >"$work/session.sh" <<'INNER'
set -u
card=$1; work=$2; compare=$3; chunk=$4
. "$5"
recorded() { stat -c %s "$work/card.raw" 2>/dev/null || echo 0; }
card_start "$work/card.trace" "$work/card.err" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/card.raw" PRESENT_HOLD=1
wait_window
wait_held && import -window root "$work/first.png"
kill -CONT $pid
wait_presents "$work/card.trace" 3
import -window root "$work/shot.png"
until=$(( $(recorded) + compare + 2 * chunk )); end=$((SECONDS + wait_deadline_s))
while [ "$(recorded)" -lt $until ] && [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null; do sleep 0.1; done
kill -TERM $pid
wait $pid; echo $? > "$work/card.rc"
card_start "$work/plain.trace" "$work/plain.err" -u SDL_AUDIODRIVER
wait_presents "$work/plain.trace" 2
kill -TERM $pid
wait $pid; echo $? > "$work/plain.rc"
INNER
bash "$xvfb_run" "-screen 0 1920x1080x24 -noreset" bash "$work/session.sh" "$card" "$work" $compare $chunk "$xvfb_session"

if [ "$(cat "$work/card.rc" 2>/dev/null)" = 0 ] && [ ! -s "$work/card.err" ]; then
  pass "run with disk audio: exit 0, nothing on stderr"
else
  fail "run with disk audio: rc=$(cat "$work/card.rc" 2>/dev/null), stderr: $(head -c 400 "$work/card.err")"
fi

if [ "$(cat "$work/plain.rc" 2>/dev/null)" = 0 ] && [ ! -s "$work/plain.err" ]; then
  pass "run with the system's sound driver: exit 0, nothing on stderr"
else
  fail "run with the system's sound driver: rc=$(cat "$work/plain.rc" 2>/dev/null), stderr: $(head -c 400 "$work/plain.err")"
fi

"$to_wav" "$module" "$work/ref.wav" 12 >/dev/null
tail -c +45 "$work/ref.wav" > "$work/ref.raw"   # the 44-byte WAV header
head -c $chunk "$work/ref.raw" > "$work/ref_first.raw"
recorded=$(stat -c %s "$work/card.raw" 2>/dev/null || echo 0)
# The music starts with a whole device buffer: the output is switched on between two pulls.
start=-1
for ((k = 0; (k + 1) * chunk <= recorded && k < 400; k++)); do
  if tail -c +$((k * chunk + 1)) "$work/card.raw" | head -c $chunk | cmp -s - "$work/ref_first.raw"; then
    start=$k
    break
  fi
done
if [ $start -lt 0 ]; then
  fail "the music's first $chunk bytes are nowhere in the $recorded recorded bytes"
else
  silent=$(head -c $((start * chunk)) "$work/card.raw" | tr -d '\0' | wc -c)
  if tail -c +$((start * chunk + 1)) "$work/card.raw" | head -c $compare | cmp -s - <(head -c $compare "$work/ref.raw") &&
     [ $(( recorded - start * chunk )) -ge $compare ] && [ "$silent" -eq 0 ]; then
    pass "PCM equals libmodplug's for $compare bytes (10 s) after $start silent buffers"
  else
    fail "PCM differs from libmodplug's: $(tail -c +$((start * chunk + 1)) "$work/card.raw" | head -c $compare | cmp - <(head -c $compare "$work/ref.raw") 2>&1 | head -1); recorded $recorded bytes, $silent non-zero bytes before the music"
  fi
fi

opj_decompress -i "$background" -o "$work/background.png" >/dev/null 2>&1
if out=$("$check" "$work/first.png" "$work/background.png" 1920 1080 100 alone 2>&1); then
  pass "first picture: $out"
else
  fail "first picture: $out"
fi
if out=$("$check" "$work/shot.png" "$work/background.png" 1920 1080 70 2>&1); then
  pass "screenshot: $out"
else
  fail "screenshot: $out"
fi

echo "$failures failed"
[ $failures -eq 0 ]
