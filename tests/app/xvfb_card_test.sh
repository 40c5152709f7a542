#!/usr/bin/env bash
# The real card under Xvfb.
# Usage: xvfb_card_test.sh <card binary> <banner.png> <banner_check> <present trace shim> [full]
# Always: no display, a depth-8 server, Escape held, SIGTERM, and a screenshot with the banner in
# place. With "full": also the whole run, which ends by itself at frame 1920, 32 s of display time
# after its first picture: its last picture (frame 1919) is presented 31.98 s after the first, by the
# present-trace shim's times, give or take half a second, however many pictures the machine managed
# to present (the frame rate itself is measured by the benchmarks, not here).
set -u
. "$(dirname "$0")/../xvfb_common.sh"
card=$1
banner=$2
check=$3
export PRESENT_TRACE_SHIM=$4
mode=${5:-}
export SDL_AUDIODRIVER=dummy

lines() { grep -c '' "$1"; }

# 1. No display at all: one line on stderr, exit 0, at once.
start=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY "$card" 2>"$work/nodisp.err" >"$work/nodisp.out"; rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
if [ $rc -eq 0 ] && [ "$(lines "$work/nodisp.err")" -eq 1 ] && [ ! -s "$work/nodisp.out" ] && [ $ms -lt $exit_deadline_ms ]; then
  pass "no display: exit 0 in ${ms} ms: $(cat "$work/nodisp.err")"
else
  fail "no display: rc=$rc in ${ms} ms, stderr: $(cat "$work/nodisp.err")"
fi

# 2. A depth-8 server: the same.
start=$(date +%s%N)
bash "$xvfb_run" "-screen 0 1024x768x8" "$card" 2>"$work/d8.err"; rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
if [ $rc -eq 0 ] && [ "$(lines "$work/d8.err")" -eq 1 ] && grep -q "cannot open the screen" "$work/d8.err"; then
  pass "depth 8: exit 0 in ${ms} ms: $(cat "$work/d8.err")"
else
  fail "depth 8: rc=$rc, stderr: $(cat "$work/d8.err")"
fi

# 3. On a 1920 x 1080 x 24 server: screenshot, Escape held, SIGTERM. The screenshot waits for the
# window and the third picture (the first is the background alone, the banner comes with the
# second).
cat >"$work/session.sh" <<'INNER'
set -u
card=$1; work=$2; banner=$3; check=$4
. "$5"
card_start "$work/esc.trace" "$work/esc.err"
wait_window
wait_presents "$work/esc.trace" 3
xdotool search --name "Merry Christmas" getwindowgeometry > "$work/geometry.txt" 2>&1
import -window root "$work/shot.png"
"$check" "$work/shot.png" "$banner" 1920 1080 > "$work/check.txt" 2>&1; echo $? > "$work/check.rc"
down=$(escape "$work/esc.trace")
wait $pid; echo $? > "$work/esc.rc"
echo $(( ($(date +%s%N) - down) / 1000000 )) > "$work/esc.ms"
card_start "$work/term.trace" "$work/term.err"
wait_presents "$work/term.trace" 1
kill -TERM $pid; sent=$(date +%s%N)
wait $pid; echo $? > "$work/term.rc"
echo $(( ($(date +%s%N) - sent) / 1000000 )) > "$work/term.ms"
INNER
bash "$xvfb_run" "-screen 0 1920x1080x24 -noreset" bash "$work/session.sh" "$card" "$work" "$banner" "$check" \
  "$xvfb_session"
if grep -q "Geometry: 1920x1080" "$work/geometry.txt" && grep -q "Position: 0,0" "$work/geometry.txt"; then
  pass "full-screen window: $(tr '\n' ' ' < "$work/geometry.txt")"
else
  fail "window geometry: $(cat "$work/geometry.txt")"
fi
if [ "$(cat "$work/check.rc")" = 0 ]; then pass "screenshot: $(cat "$work/check.txt")"; else fail "screenshot: $(cat "$work/check.txt")"; fi
if [ "$(cat "$work/esc.rc")" = 0 ] && [ "$(cat "$work/esc.ms")" -lt $exit_deadline_ms ] && [ ! -s "$work/esc.err" ]; then
  pass "Escape held: exit 0 $(cat "$work/esc.ms") ms after keydown"
else
  fail "Escape held: rc=$(cat "$work/esc.rc") after $(cat "$work/esc.ms") ms, stderr: $(cat "$work/esc.err")"
fi
if [ "$(cat "$work/term.rc")" = 0 ] && [ "$(cat "$work/term.ms")" -lt $exit_deadline_ms ] && [ ! -s "$work/term.err" ]; then
  pass "SIGTERM: exit 0 $(cat "$work/term.ms") ms after the signal"
else
  fail "SIGTERM: rc=$(cat "$work/term.rc") after $(cat "$work/term.ms") ms, stderr: $(cat "$work/term.err")"
fi

# 4. The whole run: 1920 frames at 60 Hz.
if [ "$mode" = full ]; then
  cat >"$work/full.sh" <<'INNER'
card=$1; work=$2
. "$3"
start=$(date +%s%N); card_start "$work/full.trace" "$work/full.err"; wait $pid; echo $? > "$work/full.rc"
echo $(( ($(date +%s%N) - start) / 1000000 )) > "$work/full.ms"
INNER
  bash "$xvfb_run" "-screen 0 1920x1080x24 -noreset" bash "$work/full.sh" "$card" "$work" "$xvfb_session"
  ms=$(cat "$work/full.ms")
  frames=$(grep -c '' "$work/full.trace" 2>/dev/null)
  first=$(head -n 1 "$work/full.trace" 2>/dev/null)
  last=$(tail -n 1 "$work/full.trace" 2>/dev/null)
  span=$(( (${last:-0} - ${first:-0}) / 1000 ))
  if [ "$(cat "$work/full.rc")" = 0 ] && [ "${frames:-0}" -ge 2 ] && [ "$span" -ge 31483 ] && [ "$span" -le 32483 ] &&
     [ ! -s "$work/full.err" ]; then
    pass "the last picture presented ${span} ms after the first (31983 expected), ${frames} pictures, ${ms} ms in all"
  else
    fail "full run: rc=$(cat "$work/full.rc"), ${frames:-0} pictures presented over ${span} ms, ${ms} ms in all, stderr: $(cat "$work/full.err")"
  fi
fi

echo "$failures failed"
[ $failures -eq 0 ]
