#!/usr/bin/env bash
# The real card's picture of one frame drawn both ways under Xvfb: through SDL's renderer
# (SNOWCARD_RENDERER=gpu) and through the compositor (cpu), from the same snow (SNOWCARD_SEED),
# each written by SNOWCARD_SHOT while the card goes on; paths_check compares the two. Also that the
# card chooses the compositor by itself here (the only OpenGL is Mesa's software rasteriser) and
# says so under SNOWCARD_LOG=1.
# Usage: xvfb_paths_test.sh <card> <paths_check> <background.j2k> <banner.png> <present trace shim>
set -u
. "$(dirname "$0")/../xvfb_common.sh"
card=$1
check=$2
background=$3
banner=$4
export PRESENT_TRACE_SHIM=$5
export SDL_AUDIODRIVER=dummy
opj_decompress -i "$background" -o "$work/background.png" >/dev/null 2>&1

cat >"$work/session.sh" <<'INNER'
set -u
card=$1; work=$2; renderer=$3; frame=$4
. "$5"
card_start "$work/trace" "$work/$renderer.err" SNOWCARD_LOG=1 SNOWCARD_RENDERER="$renderer" SNOWCARD_SEED=2027 \
  SNOWCARD_SHOT="$frame:$work/$renderer.png"
# The shot is written just before its frame is presented; the card goes on past it.
wait_presents "$work/trace" $((frame + 30)); echo $? >"$work/$renderer.on"
kill -TERM $pid
wait $pid
INNER

for size in 1920x1080 1366x768; do
  w=${size%x*}; h=${size#*x}
  # Early frames: the word follows the music's row, which moves on with the first refill of the
  # sound output, about 0.58 s (35 frames) after the start; both runs show the same word before.
  frame=$([ "$w" = 1920 ] && echo 12 || echo 20)
  for renderer in gpu cpu; do
    rm -f "$work/$renderer.png"
    bash "$xvfb_run" "-screen 0 ${size}x24" bash "$work/session.sh" "$card" "$work" "$renderer" "$frame" "$xvfb_session"
    if [ -s "$work/$renderer.png" ] && [ "$(cat "$work/$renderer.on")" = 0 ]; then
      pass "$size $renderer: frame $frame written, the card went on"
    else
      fail "$size $renderer: no shot of frame $frame, or the card stopped: $(cat "$work/$renderer.err")"
    fi
  done
  if out=$("$check" "$work/gpu.png" "$work/cpu.png" "$work/background.png" "$banner" "$w" "$h" 2>&1); then
    pass "$size frame $frame: $out"
  else
    fail "$size frame $frame: $out"
  fi
  if grep -q "drawing with the compositor: SNOWCARD_RENDERER=cpu" "$work/cpu.err" &&
     grep -q "drawing with the renderer: SNOWCARD_RENDERER=gpu" "$work/gpu.err"; then
    pass "$size: each run says how it draws"
  else
    fail "$size: the runs do not say how they draw: $(cat "$work/cpu.err" "$work/gpu.err")"
  fi
done

# Chosen by itself: no graphics device here, so the compositor, and SNOWCARD_LOG says why.
cat >"$work/choice.sh" <<'INNER'
set -u
card=$1; work=$2
. "$3"
card_start "$work/trace" "$work/choice.err" -u SNOWCARD_RENDERER SNOWCARD_LOG=1
wait_presents "$work/trace" 3
kill -TERM $pid
wait $pid
INNER
bash "$xvfb_run" "-screen 0 1024x768x24" bash "$work/choice.sh" "$card" "$work" "$xvfb_session"
if grep -q "^snowcard: drawing with the compositor: " "$work/choice.err"; then
  pass "chosen by itself: $(grep "drawing with" "$work/choice.err")"
else
  fail "the compositor was not chosen by itself: $(cat "$work/choice.err")"
fi
exit $((failures > 0))
