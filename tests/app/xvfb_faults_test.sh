#!/usr/bin/env bash
# Whole runs of the real card under faults, each on an Xvfb server of its own kind. Every run must
# end with exit code 0, nothing on stderr, the cursor shown again and no card process left.
# Usage: xvfb_faults_test.sh <card binary> <cursor_check> <present trace shim>
set -u
. "$(dirname "$0")/../xvfb_common.sh"
card=$1
cursor_check=$2
export PRESENT_TRACE_SHIM=$3
export SDL_AUDIODRIVER=dummy

# The session scripts below run inside one server each and write <name>.rc, <name>.ms (from the
# fault to the exit), <name>.err, <name>.cursor (after the exit) and <name>.left (card processes
# still there after the exit).
cat >"$work/lib.sh" <<'INNER'
card=$1; work=$2; cursor_check=$3
. "$4"
# start <name> [VAR=value...]: the card in the background, with extra environment; its presents
# go to <name>.trace.
start() { local name=$1; shift; card_start "$work/$name.trace" "$work/$name.err" "$@"; }
# finish <name> <since>: waits for the card and records how it ended.
finish() {
  local name=$1 since=$2
  wait $pid; echo $? >"$work/$name.rc"
  echo $(( ($(date +%s%N) - since) / 1000000 )) >"$work/$name.ms"
  "$cursor_check" >"$work/$name.cursor" 2>&1
  ps -eo pid=,args= | awk -v c="$card" '$2 == c' | wc -l >"$work/$name.left"
}
INNER

# check <name> <what> <max ms>: the verdict on one run.
check() {
  local name=$1 what=$2 max_ms=$3
  local rc ms cursor left
  rc=$(cat "$work/$name.rc" 2>/dev/null || echo none)
  ms=$(cat "$work/$name.ms" 2>/dev/null || echo 999999)
  cursor=$(cat "$work/$name.cursor" 2>/dev/null)
  left=$(cat "$work/$name.left" 2>/dev/null || echo none)
  if [ "$rc" = 0 ] && [ "$ms" -le "$max_ms" ] && [ ! -s "$work/$name.err" ] && [[ "$cursor" == visible* ]] &&
     [ "$left" = 0 ]; then
    pass "$what: exit 0 in $ms ms, cursor $cursor, no process left"
  else
    fail "$what: rc=$rc after $ms ms (at most $max_ms), cursor '$cursor', processes left $left, stderr: $(cat "$work/$name.err" 2>/dev/null)"
  fi
}

# 1. On 1024 x 768 x 24: no sound driver at all, the sound output failing, SIGINT and SIGTERM
# mid-run, and the focus taken by another window mid-run and given back 0.8 s later. SDL reports
# a focus change 200 ms after it happens, and an inactive card runs its passes unpaced without
# drawing (thousands a second here), so it runs out of frames long before its 32 s, mostly before
# the focus is back. That presentation resumes with the focus is shown on the headless side
# (card_tests).
cat >"$work/main.sh" <<'INNER'
. "$work/lib.sh"
start nosound SDL_AUDIODRIVER=no-such-driver; wait_window; wait_presents "$work/nosound.trace" 2
"$cursor_check" >"$work/running.cursor" 2>&1
finish nosound "$(escape "$work/nosound.trace")"
# The sound output failing: the disk driver writing to a full device from the start, and to a
# pipe whose reader goes away mid-run (after 400000 bytes, about 2.3 s of sound); the card must
# then go on presenting (a second's worth of pictures).
start soundfull SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full; wait_presents "$work/soundfull.trace" 2
finish soundfull "$(escape "$work/soundfull.trace")"
rm -f "$work/sound.fifo"; mkfifo "$work/sound.fifo"
head -c 400000 "$work/sound.fifo" >/dev/null & reader=$!
start soundgone SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.fifo"
wait $reader
wait_presents "$work/soundgone.trace" $(( $(presents "$work/soundgone.trace") + 60 )) && echo yes >"$work/soundgone.alive"
finish soundgone "$(escape "$work/soundgone.trace")"
for sig in INT TERM; do
  start sig$sig; wait_presents "$work/sig$sig.trace" 2; kill -$sig $pid; finish sig$sig "$(date +%s%N)"
done
start focus; wait_window; wait_presents "$work/focus.trace" 2
xmessage -geometry 200x50+0+0 "another window" & other_pid=$!
other=$(timeout 60 xdotool search --sync --onlyvisible --name xmessage 2>/dev/null | head -1)
card_window=$(xdotool search --name "Merry Christmas" | head -1)
xdotool windowfocus --sync "$other"; lost=$(date +%s%N)
sleep 0.8  # the focus stays away this long: the fault itself, not a wait
xdotool windowfocus "$card_window" 2>/dev/null
finish focus "$lost"
kill $other_pid
INNER
sed -i "1i work=\$2" "$work/main.sh"
bash "$xvfb_run" "-screen 0 1024x768x24 -noreset" bash "$work/main.sh" "$card" "$work" "$cursor_check" "$xvfb_session"
if [[ "$(cat "$work/running.cursor")" == hidden* ]]; then pass "cursor hidden while the card runs"; else
  fail "cursor while the card runs: $(cat "$work/running.cursor")"; fi
check nosound "no sound driver, Escape" $exit_deadline_ms
check soundfull "sound output on a full device, Escape" $exit_deadline_ms
if [ -s "$work/soundgone.alive" ]; then pass "sound output gone mid-run: the card runs on"; else
  fail "sound output gone mid-run: the card did not run on"; fi
check soundgone "sound output gone mid-run, Escape" $exit_deadline_ms
check sigINT "SIGINT mid-run" $exit_deadline_ms
check sigTERM "SIGTERM mid-run" $exit_deadline_ms
check focus "focus lost mid-run" 20000

# 2. Other servers: depth 16, a screen smaller than the picture, a very wide one. Each card runs
# full-screen at the server's size until its window is up and two pictures are shown, and ends on
# Escape.
for screen in 1024x768x16 640x480x24 3840x1080x24; do
  cat >"$work/screen.sh" <<'INNER'
. "$work/lib.sh"
start run; wait_window; wait_presents "$work/run.trace" 2
xdotool search --name "Merry Christmas" getwindowgeometry >"$work/geometry.txt" 2>&1
finish run "$(escape "$work/run.trace")"
INNER
  sed -i "1i work=\$2" "$work/screen.sh"
  rm -f "$work"/run.*
  bash "$xvfb_run" "-screen 0 $screen -noreset" bash "$work/screen.sh" "$card" "$work" "$cursor_check" "$xvfb_session"
  size=${screen%x*}
  if grep -q "Geometry: $size" "$work/geometry.txt"; then pass "$screen: full-screen window of $size"; else
    fail "$screen: window $(tr '\n' ' ' <"$work/geometry.txt")"; fi
  check run "$screen, Escape" $exit_deadline_ms
done

# 3. The X server goes away mid-run: the card ends at once, silently, with 0.
exec 3>"$work/display.txt"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & server=$!
exec 3>&-
for i in $(seq 50); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
. "$xvfb_session"
card_start "$work/gone.trace" "$work/gone.err" DISPLAY=:"$(cat "$work/display.txt")"
wait_presents "$work/gone.trace" 2
kill -TERM $server; sent=$(date +%s%N)
wait $pid; rc=$?
ms=$(( ($(date +%s%N) - sent) / 1000000 ))
wait $server 2>/dev/null
if [ $rc -eq 0 ] && [ $ms -lt $exit_deadline_ms ] && [ ! -s "$work/gone.err" ]; then
  pass "X server gone mid-run: exit 0 in $ms ms"
else
  fail "X server gone mid-run: rc=$rc after $ms ms, stderr: $(cat "$work/gone.err")"
fi

echo "$failures failed"
[ $failures -eq 0 ]
