#!/usr/bin/env bash
# The card beside its yardsticks on one Xvfb server, alternating, so that outside load hits both:
#   fps:  unpaced frames per second (every sleep of the main thread skipped, presents counted by
#         bench/unpaced_shim.c), CPU time per frame (all threads) and peak RSS, of the card's whole
#         run against SDL's testsprite2 at 1920 x 1080 (package libsdl2-tests) run for `seconds`;
#   cpu:  CPU time and peak RSS of a paced run of `seconds`, stopped with SIGTERM, against xsnow
#         (package xsnow) stopped with SIGINT, and against the floor under any SDL program that
#         shows the card's fixed layers at 60 Hz (bench/sdl_paced_floor: clear and present; the
#         same with one 800 x 600 picture). xsnow draws in the X server and the card in its own
#         process, so the X server's CPU time during each run is given beside the program's.
# Usage: xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash bench/beside.sh fps|cpu <build> [rounds] [seconds] [card...]
# The cards default to <build>/app/snowcard_a. Every card runs with SDL's dummy audio output, so
# that the music is rendered as on a machine with sound.
set -eu
mode=$1
build=$(realpath "$2")
rounds=${3:-3}
seconds=${4:-20}
shift $(($# < 4 ? $# : 4))
cards=("$@")
[ ${#cards[@]} -gt 0 ] || cards=("$build/app/snowcard_a")
tests=/usr/libexec/installed-tests/SDL2
log=$(mktemp)
trap 'rm -f "$log" "$log".*' EXIT

# The X server of $DISPLAY (Xvfb or Xorg started with that display's number), or SNOWCARD_X_PID.
display_number=${DISPLAY#*:}
display_number=${display_number%%.*}
server=${SNOWCARD_X_PID:-$(pgrep -o -f "^(/[^ ]*/)?X(vfb|org)? :$display_number( |\$)" || true)}
[ -n "$server" ] || { echo "beside: no X server found for DISPLAY=$DISPLAY (set SNOWCARD_X_PID)" >&2; exit 2; }
ticks=$(getconf CLK_TCK)
# The server's user+sys CPU time so far, in clock ticks.
server_ticks() { awk '{ print $14 + $15 }' "/proc/$server/stat"; }

# Runs a program for `seconds`, then sends it `signal`; prints its user+sys seconds and peak RSS,
# and the X server's CPU meanwhile.
timed() {
  local signal=$1
  shift
  local before after
  before=$(server_ticks)
  # A background job starts with SIGINT ignored; the program gets it back.
  /usr/bin/time -o "$log.time" -f '%U %S %M' env --default-signal=INT "$@" >"$log.out" 2>"$log.err" &
  local pid=$!
  sleep "$seconds"
  pkill -"$signal" -P "$pid" || true
  wait "$pid" || true
  after=$(server_ticks)
  # The last line: a program ended by a signal has a line about it first.
  tail -1 "$log.time" | awk -v x=$((after - before)) -v hz="$ticks" '{
    printf "cpu %.2f s = %.2f core, peak RSS %d kB; X server %.2f s = %.2f core; together %.2f core",
      $1 + $2, ($1 + $2) / '"$seconds"', $3, x / hz, x / hz / '"$seconds"', ($1 + $2 + x / hz) / '"$seconds"' }'
}

# The unpaced shim's line and the CPU per frame: "<frames> frames, <fps> fps, <ms> CPU ms/frame".
per_frame() {
  local line
  line=$(grep -o 'unpaced: .*' "$log.err" | tail -1)
  tail -1 "$log.time" | awk -v l="${line#unpaced: }" '{ split(l, f, " "); printf "%s, %.2f CPU ms/frame, peak RSS %d kB", l, ($1 + $2) * 1000 / f[1], $3 }'
}

for ((r = 1; r <= rounds; r++)); do
  case $mode in
    fps)
      (cd "$tests" && timed INT env LD_PRELOAD="$build/bench/libunpaced_shim.so" ./testsprite2 --geometry 1920x1080 \
        --fullscreen-desktop --blend blend --cyclealpha 515 >/dev/null)
      echo "  round $r testsprite2: $(per_frame)"
      for c in "${cards[@]}"; do
        /usr/bin/time -o "$log.time" -f '%U %S %M' env SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/bench/libunpaced_shim.so" \
          "$c" >/dev/null 2>"$log.err" || true
        echo "  round $r $c: $(per_frame)"
      done
      ;;
    cpu)
      [ -x /usr/games/xsnow ] || { echo "beside: /usr/games/xsnow is missing (package xsnow)" >&2; exit 2; }
      echo "  round $r xsnow: $(timed INT /usr/games/xsnow -nomenu)"
      for floor in clear picture; do
        echo "  round $r floor ($floor): $(timed TERM "$build/bench/sdl_paced_floor" $floor)"
      done
      for c in "${cards[@]}"; do echo "  round $r $c: $(timed TERM env SDL_AUDIODRIVER=dummy "$c")"; done
      ;;
    *) echo "fps or cpu" >&2; exit 2 ;;
  esac
done
