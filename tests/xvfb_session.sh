# Sourced by the scripts that run inside an Xvfb server: the card started with the present-trace
# shim (PRESENT_TRACE_SHIM, exported by the test), and waits for conditions instead of fixed times.
# A deadline only stops a wait that would hang; the tests are strict about what the card does, not
# about how fast a loaded machine is.
# shellcheck shell=bash
wait_deadline_s=120

# card_start <trace> <stderr file> [VAR=value...]: the card in the background, its pid in $pid.
card_start() {
  local trace=$1 err=$2
  shift 2
  rm -f "$trace"
  env "$@" LD_PRELOAD="$PRESENT_TRACE_SHIM" PRESENT_TRACE="$trace" "$card" 2>"$err" &
  pid=$!
}

# presents <trace>: how many pictures the card has presented.
presents() { if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi; }

# wait_presents <trace> <count>: until the card has presented <count> pictures; false when it ended
# first (or the deadline passed).
wait_presents() {
  local trace=$1 count=$2 end=$((SECONDS + wait_deadline_s))
  while [ "$(presents "$trace")" -lt "$count" ]; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ $SECONDS -lt $end ] || return 1
    sleep 0.02
  done
}

# wait_held: until the card, started with PRESENT_HOLD=<n>, has stopped itself with picture n on
# the screen (false when it ended first or the deadline passed); `kill -CONT $pid` lets it go on.
wait_held() {
  local end=$((SECONDS + wait_deadline_s)) state
  while :; do
    state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d ' ' -f 1)
    [ "$state" = T ] && return 0
    [ -n "$state" ] && [ "$state" != Z ] || return 1
    [ $SECONDS -lt $end ] || return 1
    sleep 0.02
  done
}

# wait_window: until the card's window is mapped.
wait_window() { timeout $wait_deadline_s xdotool search --sync --onlyvisible --name "Merry Christmas" >/dev/null 2>&1; }

# escape <trace>: holds Escape down over three presents (two whole passes, each with a keyboard
# snapshot after the key went down), or until the card ends; prints when the key went down (ns).
escape() {
  local trace=$1 before
  before=$(presents "$trace")
  xdotool keydown Escape
  date +%s%N
  wait_presents "$trace" $((before + 3))
  xdotool keyup Escape
}
