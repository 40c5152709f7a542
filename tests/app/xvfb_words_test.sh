#!/usr/bin/env bash
# The greeting word of the real card under Xvfb.
# Usage: xvfb_words_test.sh <card binary> <words_check> <present trace shim>
# With no sound output no music plays, so the word is "Holidays !!!": a screenshot must show it in
# place at the desktop's default 96 dpi, and taller after `Xft.dpi: 144` is merged into the X
# server's resources. The card runs with an empty home and cache folder, where fontconfig must
# write no cache of its own (the system's font cache is used). KEEP_SHOTS=<folder> keeps the
# two screenshots.
set -u
. "$(dirname "$0")/../xvfb_common.sh"
card=$1
check=$2
export PRESENT_TRACE_SHIM=$3
# A driver that does not exist: the sound output cannot open and the music does not play.
export SDL_AUDIODRIVER=no-sound-here

cat >"$work/session.sh" <<'INNER'
set -u
card=$1; work=$2; check=$3
. "$4"
mkdir -p "$work/home"
shot() {  # $1: name, $2: dpi the word is checked at
  card_start "$work/$1.trace" "$work/$1.err" HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache"
  wait_window
  wait_presents "$work/$1.trace" 3
  import -window root "$work/$1.png"
  kill -TERM $pid; wait $pid; echo $? > "$work/$1.rc"
  "$check" "$work/$1.png" 1920 1080 "$2" > "$work/$1.txt" 2>&1; echo $? > "$work/$1.check"
  [ -n "${KEEP_SHOTS:-}" ] && cp "$work/$1.png" "$KEEP_SHOTS/$1.png"
}
shot plain 96
echo "Xft.dpi: 144" | xrdb -nocpp -merge
xrdb -query > "$work/xrdb.txt"
shot scaled 144
INNER
bash "$xvfb_run" "-screen 0 1920x1080x24 -noreset" bash "$work/session.sh" "$card" "$work" "$check" "$xvfb_session"

for run in plain scaled; do
  rc=$(cat "$work/$run.rc" 2>/dev/null)
  if [ "$(cat "$work/$run.check" 2>/dev/null)" = 0 ] && [ "$rc" = 0 ] && [ ! -s "$work/$run.err" ]; then
    pass "$run: $(head -1 "$work/$run.txt")"
  else
    fail "$run: rc=$rc, stderr: $(cat "$work/$run.err" 2>/dev/null), check: $(cat "$work/$run.txt" 2>/dev/null)"
  fi
done
if grep -q "Xft.dpi:.*144" "$work/xrdb.txt"; then
  pass "resources: $(tr '\t\n' '  ' < "$work/xrdb.txt")"
else
  fail "xrdb: $(cat "$work/xrdb.txt")"
fi
rows96=$(sed -n 's/^ink_rows=//p' "$work/plain.txt")
rows144=$(sed -n 's/^ink_rows=//p' "$work/scaled.txt")
if [ -n "$rows96" ] && [ -n "$rows144" ] && [ "$rows144" -ge $((rows96 * 5 / 4)) ]; then
  pass "ink ${rows96} rows at 96 dpi, ${rows144} at 144"
else
  fail "ink ${rows96:-?} rows at 96 dpi, ${rows144:-?} at 144: not visibly taller"
fi
written=$(find "$work/home" -ipath '*fontconfig*' | head -5 | tr '\n' ' ')
if [ -z "$written" ]; then
  pass "no font cache written under the home folder"
else
  fail "font cache written: $written"
fi

echo "$failures failed"
[ $failures -eq 0 ]
