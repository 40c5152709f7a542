#!/usr/bin/env bash
# The Windows cards under Wine, in a fresh prefix, on private Xvfb servers.
# Usage: wine_test.sh <out folder with snowcard-a.exe, snowcard-b.exe and own-card.exe> <native build>
#                     <source root> <own card's folder> [own]
# own-card.exe is the card of one's own that tools/package.sh windows (or the card maker) made from
# the folder; with `own` only it is checked (the out folder then needs no snowcard-b.exe). The
# native build gives the checkers (background_check, banner_check, words_check), module_to_wav,
# libmodplug's rendering of the music under the card's settings, the folder's card as slot bytes
# (snowcard_embed --slot) and the background those hold (slot_picture).
# - the .exe files need only Windows' own DLLs and carry the icon, version and manifest resources;
# - own-card.exe is card A's .exe with the folder's card in its slot, every other byte the same;
# - at 1366 x 768 and 1920 x 1080: the first picture is the background alone, centred and exact; a
#   later screenshot shows the background exact where nothing covers it, the banner exact, snow
#   drawn and "Holidays !!!" in its place; with SDL's disk audio driver the PCM equals libmodplug's
#   rendering byte for byte for 10 s; Escape held ends the card within $exit_bound_s s, with less than
#   3 s of sound after the key, exit 0 and nothing on stderr;
# - own-card.exe at 1366 x 768: the first picture is the folder's picture alone (as the slot holds
#   it), exact; a later screenshot shows it, the folder's banner and its second word; Escape as above;
# - at a text dpi of 144 the word is drawn at 144 dpi;
# - at the session's end (wineboot --end-session) the card answers and ends itself within
#   $exit_bound_s s with exit 0;
# - a run without a display for Wine ends with exit 0 and one line on stderr.
# Wine is slow here (seconds to the first picture, 12 to 65 frames per second): every step waits for
# its condition with a generous bound, and nothing checks speed; only the card's exit after Escape or
# the session's end has a bound of a few seconds, well below the rest of its run.
set -u
. "$(dirname "$0")/../xvfb_common.sh"
out=$1
native=$2
root=$3
own=$4
only_own=${5:-}
here=$(cd "$(dirname "$0")" && pwd)

# Wine's ALSA driver is switched off: on a machine without a sound card libasound prints its own
# complaints on stderr (Windows programs never see them); the card then has no sound device, as
# Windows without one.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
bash "$here/wine_prefix.sh" "$WINEPREFIX"
# From Escape or the session's end to the card's exit: Wine took 1.7 to 3.7 s here (two cores, other
# builds beside); the bound leaves room for a loaded machine. With Escape the sound written after
# the key must stay under 3 s as well: a card that missed the key would run on to its 1920th frame.
export exit_bound_s=10

# 1. What the files are made of.
system_dlls="advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll
  shell32.dll user32.dll version.dll winmm.dll"
standard_exes=("$out"/snowcard-a.exe "$out"/snowcard-b.exe)
[ -n "$only_own" ] && standard_exes=()
for exe in "${standard_exes[@]}"; do
  name=$(basename "$exe")
  dump=$(x86_64-w64-mingw32-objdump -p "$exe")
  dlls=$(echo "$dump" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  foreign=""
  for dll in $dlls; do
    case " $(echo $system_dlls) " in *" $dll "*) ;; *) foreign="$foreign $dll" ;; esac
  done
  if [ -n "$dlls" ] && [ -z "$foreign" ]; then pass "$name imports only system DLLs: $dlls"; else
    fail "$name imports$foreign (all: $dlls)"; fi
  # Resource types (the first level of the resource directory, in hex): 3 icon, e icon group,
  # 10 version, 18 manifest, a raw data (the font's licence).
  types=$(echo "$dump" | sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')
  manifest=$(strings -n 8 "$exe" | grep -c 'PerMonitorV2')
  licence=$(strings -n 8 "$exe" | grep -c 'SIL Open Font License')
  version=$(strings -e l "$exe" | grep -A1 -x 'ProductVersion' | tail -n 1)
  missing=""
  for t in 3 e 10 18 a; do case " $types" in *" $t "*) ;; *) missing="$missing $t" ;; esac; done
  if [ -z "$missing" ] && [ "$manifest" -ge 1 ] && [ -n "$version" ] && [ "$licence" -ge 1 ]; then
    pass "$name resources: types $types(icon, version $version, per-monitor v2 manifest, the font's licence)"
  else
    fail "$name resources: types $types, missing$missing, manifest lines $manifest, version '$version', licence $licence"
  fi
done

# The card of one's own: card A's .exe (as package.sh strips it) with the folder's card, as
# snowcard_embed lays it out, after the slot's marker and zeros to the slot's end; every byte
# outside the slot as in card A's.
capacity=$(($(sed -n 's/^inline constexpr std::size_t program_slot_capacity = \(.*\);$/\1/p' "$root/assets/card_slot.h")))
marker=$(printf 'snowcard slot 1\n' | wc -c)
"$native/assets/embed/snowcard_embed" --folder "$own" --common "$root/asset_sets/common" --slot "$work/own.slot" \
  >/dev/null
a_exe=$out/snowcard-a.exe own_exe=$out/own-card.exe
at=$(grep -obaF 'snowcard slot 1' "$a_exe" | cut -d: -f1)
if [ "$(wc -w <<<"$at")" -ne 1 ] || [ ! -s "$work/own.slot" ]; then
  fail "own-card.exe: card A's slot at '$at', the folder's card $(stat -c %s "$work/own.slot" 2>/dev/null) bytes"
else
  slot_bytes=$(stat -c %s "$work/own.slot")
  { cat "$work/own.slot"; head -c $((capacity - marker - slot_bytes)) /dev/zero; } >"$work/own.slot_area"
  if [ "$(stat -c %s "$own_exe")" = "$(stat -c %s "$a_exe")" ] &&
     cmp -s -n $((at + marker)) "$a_exe" "$own_exe" &&
     cmp -s <(tail -c +$((at + capacity + 1)) "$a_exe") <(tail -c +$((at + capacity + 1)) "$own_exe") &&
     cmp -s <(tail -c +$((at + marker + 1)) "$own_exe" | head -c $((capacity - marker))) "$work/own.slot_area"; then
    pass "own-card.exe is snowcard-a.exe with the folder's card ($slot_bytes bytes) in its slot at $at, every" \
      "other byte the same"
  else
    fail "own-card.exe against snowcard-a.exe with the folder's card in its slot at $at: $(cmp "$a_exe" "$own_exe" 2>&1 |
      head -n 1); the slot: $(tail -c +$((at + marker + 1)) "$own_exe" | head -c $((capacity - marker)) |
      cmp - "$work/own.slot_area" 2>&1 | head -n 1)"
  fi
fi

# 2. Sessions on Xvfb: one wineserver each, ended with the server.
cat >"$work/session.sh" <<'INNER'
set -u
exe=$1; tag=$2; w=$3; h=$4; work=$5; native=$6; banner=$7; background=$8; slot=${9:-}
# The card, with its sound written by SDL's disk driver (a Windows path through drive Z:).
# It stops itself before its second picture (present_hold_shim.c): the screen shows its first, the
# background alone, exact everywhere (up to 120 s); then it goes on.
LD_PRELOAD=$work/present_hold_shim.so PRESENT_HOLD=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="Z:$work/$tag.raw" \
  wine "$exe" 2>"$work/$tag.err" & pid=$!
state() { sed 's/.*) //' /proc/$pid/stat 2>/dev/null | cut -d ' ' -f 1; }
for _ in $(seq 1200); do [ "$(state)" = T ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.1; done
if [ "$(state)" = T ]; then
  import -window root "$work/$tag.first.png"
  "$native/tests/app/background_check" "$work/$tag.first.png" "$background" "$w" "$h" 100 alone >"$work/$tag.first" 2>&1
  echo $? > "$work/$tag.first_rc"
else
  echo "the card did not stop at its first picture" > "$work/$tag.first"; echo 1 > "$work/$tag.first_rc"
fi
kill -CONT $pid
# Wait for a screenshot that shows the background, the banner and "Holidays !!!" (the word follows
# the music's rows, so it shows in every other row) (up to 120 s); for a card of one's own, its
# second word (its slot bytes name it). Without the font in the prefix the word is set in the face
# the card carries. Wine gives the system dpi as 96.
shot_ok=1
for _ in $(seq 120); do
  kill -0 $pid 2>/dev/null || break
  if import -window root "$work/$tag.png" 2>/dev/null &&
     "$native/tests/app/background_check" "$work/$tag.png" "$background" "$w" "$h" 70 >"$work/$tag.background" 2>&1 &&
     "$native/tests/app/banner_check" "$work/$tag.png" "$banner" "$w" "$h" >"$work/$tag.banner" 2>&1 &&
     "$native/tests/app/words_check" "$work/$tag.png" "$w" "$h" 96 carried ${slot:+"card=$slot"} \
       >"$work/$tag.words" 2>&1; then
    shot_ok=0
    break
  fi
  sleep 0.5
done
echo $shot_ok > "$work/$tag.shot_rc"
# Wait for 10 s of music after the silence before it (up to 120 s); the music of a card of one's
# own is not checked here.
[ -z "$slot" ] && for _ in $(seq 240); do
  kill -0 $pid 2>/dev/null || break
  [ -s "$work/$tag.raw" ] && bash "$work/pcm.sh" "$work/$tag.raw" "$work" quiet && break
  sleep 0.5
done
# Escape held until the card has gone (up to $exit_bound_s s), then let go. The disk driver writes
# the sound in real time: what it wrote between the key and the exit is how long the card went on.
before=$(stat -c %s "$work/$tag.raw" 2>/dev/null || echo 0)
start_ns=$(date +%s%N)
xdotool keydown Escape
for _ in $(seq $((exit_bound_s * 10))); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
echo "$((($(date +%s%N) - start_ns) / 1000000)) $(($(stat -c %s "$work/$tag.raw" 2>/dev/null || echo 0) - before))" \
  > "$work/$tag.esc_took"
xdotool keyup Escape
if kill -0 $pid 2>/dev/null; then echo "still running $exit_bound_s s after Escape" > "$work/$tag.esc_rc"; kill $pid; wait $pid
else wait $pid; echo $? > "$work/$tag.esc_rc"; fi
wineserver -k 2>/dev/null
INNER

# The PCM comparison: finds where the music starts (a whole device buffer), then compares 10 s.
cat >"$work/pcm.sh" <<'INNER'
set -u
raw=$1; work=$2; quiet=${3:-}
chunk=16384; compare=$((44100 * 4 * 10))
recorded=$(stat -c %s "$raw" 2>/dev/null || echo 0)
start=-1
for ((k = 0; (k + 1) * chunk <= recorded && k < 2000; k++)); do
  if tail -c +$((k * chunk + 1)) "$raw" | head -c $chunk | cmp -s - "$work/ref_first.raw"; then start=$k; break; fi
done
if [ $start -lt 0 ]; then
  [ -z "$quiet" ] && echo "the music's first $chunk bytes are nowhere in the $recorded recorded bytes"
  exit 1
fi
if [ $((recorded - start * chunk)) -lt $compare ]; then
  [ -z "$quiet" ] && echo "only $((recorded - start * chunk)) bytes of music recorded"
  exit 1
fi
silent=$(head -c $((start * chunk)) "$raw" | tr -d '\0' | wc -c)
if tail -c +$((start * chunk + 1)) "$raw" | head -c $compare | cmp -s - <(head -c $compare "$work/ref.raw") &&
   [ "$silent" -eq 0 ]; then
  [ -z "$quiet" ] && echo "PCM equals libmodplug's for $compare bytes (10 s) after $start silent buffers"
  exit 0
fi
[ -z "$quiet" ] && echo "PCM differs from libmodplug's: $(tail -c +$((start * chunk + 1)) "$raw" | head -c $compare |
  cmp - <(head -c $compare "$work/ref.raw") 2>&1 | head -n 1); $silent non-zero bytes before the music"
exit 2
INNER

cc -shared -fPIC -O2 -Wall -Wextra -Werror -o "$work/present_hold_shim.so" "$here/present_hold_shim.c" -ldl
"$native/tools/compose/module_to_wav" "$root/asset_sets/common/music.mod" "$work/ref.wav" 12 >/dev/null
tail -c +45 "$work/ref.wav" > "$work/ref.raw"   # the 44-byte WAV header
head -c 16384 "$work/ref.raw" > "$work/ref_first.raw"
opj_decompress -i "$root/asset_sets/common/background.j2k" -o "$work/background.png" >/dev/null 2>&1

# The card of one's own: its background as the slot holds it, decoded as the common one is.
"$native/tests/app/slot_picture" "$work/own.slot" "$work/own.j2k"
opj_decompress -i "$work/own.j2k" -o "$work/own_background.png" >/dev/null 2>&1

# .exe | tag | W H | banner | background | the card's slot bytes (a card of one's own: its word
# checked, its music not)
runs=(
  "snowcard-b.exe|1366x768|1366 768|$root/asset_sets/b/banner.png|$work/background.png|"
  "snowcard-a.exe|1920x1080|1920 1080|$root/asset_sets/a/banner.png|$work/background.png|"
  "own-card.exe|own-1366x768|1366 768|$own/banner.png|$work/own_background.png|$work/own.slot"
)
[ -n "$only_own" ] && runs=("${runs[2]}")
for run in "${runs[@]}"; do
  IFS='|' read -r name tag size banner background slot <<<"$run"
  read -r w h <<<"$size"
  bash "$xvfb_run" "-screen 0 ${w}x${h}x24 -noreset" bash "$work/session.sh" "$out/$name" "$tag" "$w" "$h" \
    "$work" "$native" "$banner" "$background" "$slot"
  if [ "$(cat "$work/$tag.first_rc")" = 0 ]; then pass "$tag $name first picture: $(cat "$work/$tag.first")"
  else fail "$tag $name first picture: $(cat "$work/$tag.first")"; fi
  if [ "$(cat "$work/$tag.shot_rc")" = 0 ]; then
    pass "$tag $name screenshot: $(cat "$work/$tag.background"); $(cat "$work/$tag.banner");
      $(head -n 1 "$work/$tag.words")"
    drawn=$(sed -n 's/.*black, \([0-9]*\) drawn over.*/\1/p' "$work/$tag.background")
    if [ "${drawn:-0}" -gt 0 ]; then pass "$tag snow drawn: $drawn pixels around the picture"
    else fail "$tag no snow drawn around the picture"; fi
  else
    fail "$tag $name screenshot: $(cat "$work/$tag.background" "$work/$tag.banner" "$work/$tag.words" 2>/dev/null)"
  fi
  if [ -z "$slot" ]; then
    if result=$(bash "$work/pcm.sh" "$work/$tag.raw" "$work"); then pass "$tag $result"; else fail "$tag $result"; fi
  fi
  read -r took_ms grew < "$work/$tag.esc_took"
  if [ "$(cat "$work/$tag.esc_rc")" = 0 ] && [ ! -s "$work/$tag.err" ] && [ "$grew" -lt $((3 * 176400)) ]; then
    pass "$tag Escape held: exit 0 after $took_ms ms, $grew bytes of sound written after the key"
  else fail "$tag Escape held: rc=$(cat "$work/$tag.esc_rc") after $took_ms ms, $grew bytes of sound after the key" \
    "(at most 3 s, $((3 * 176400))), stderr: $(head -c 400 "$work/$tag.err")"; fi
done

if [ -n "$only_own" ]; then
  echo "$failures failed"
  [ $failures -eq 0 ]
  exit
fi

# 3. A text dpi of 144 (the user's LogPixels in a copy of the prefix): the word drawn larger and cut
# at its box as on Linux (at 1366 x 768 the cut leaves as many rows of ink as at 96: only the whole
# word tells the two apart, and words_check at 96 finds about a tenth of it).
cat >"$work/dpi.sh" <<'INNER'
set -u
exe=$1; work=$2; native=$3
wine "$exe" 2>"$work/dpi.err" & pid=$!
shot_ok=1
for _ in $(seq 120); do
  kill -0 $pid 2>/dev/null || break
  if import -window root "$work/dpi.png" 2>/dev/null &&
     "$native/tests/app/words_check" "$work/dpi.png" 1366 768 144 carried >"$work/dpi.words" 2>&1; then
    shot_ok=0
    break
  fi
  sleep 0.5
done
echo $shot_ok > "$work/dpi.shot_rc"
xdotool key Escape
for _ in $(seq $((exit_bound_s * 10))); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill $pid 2>/dev/null
wait $pid
wineserver -k 2>/dev/null
INNER
WINEPREFIX=$work/prefix144 bash "$here/wine_prefix.sh" "$work/prefix144"
WINEPREFIX=$work/prefix144 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
WINEPREFIX=$work/prefix144 wineserver -w
WINEPREFIX=$work/prefix144 bash "$xvfb_run" "-screen 0 1366x768x24 -noreset" bash "$work/dpi.sh" "$out/snowcard-b.exe" \
  "$work" "$native"
if [ "$(cat "$work/dpi.shot_rc")" = 0 ]; then pass "144 dpi: $(head -n 1 "$work/dpi.words")"
else fail "144 dpi: $(head -n 1 "$work/dpi.words" 2>/dev/null)"; fi

# 4. The session ends (wineboot --end-session sends WM_QUERYENDSESSION and WM_ENDSESSION): the card
# answers and ends itself within seconds, with exit 0. Wine's wineboot ends a process still running
# once its windows have answered WM_ENDSESSION (TerminateProcess with 0) and says so in its trace;
# the card ends itself when WM_ENDSESSION comes, so wineboot never has to (left to wineboot, a card
# one of whose threads had ended was killed by wineserver, exit 137).
cat >"$work/logoff.sh" <<'INNER'
set -u
exe=$1; work=$2
wine "$exe" 2>"$work/logoff.err" & pid=$!
for _ in $(seq 120); do xdotool search --name "Merry Christmas" >/dev/null 2>&1 && break; sleep 0.5; done
start_ns=$(date +%s%N)
WINEDEBUG=+wineboot wine wineboot --end-session >/dev/null 2>"$work/wineboot.trace"
for _ in $(seq $((exit_bound_s * 10))); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
echo "$((($(date +%s%N) - start_ns) / 1000000))" > "$work/logoff.took"
if kill -0 $pid 2>/dev/null; then echo "still running $exit_bound_s s after the session's end" > "$work/logoff.rc"; kill $pid; wait $pid
else wait $pid; echo $? > "$work/logoff.rc"; fi
wineserver -k 2>/dev/null
INNER
bash "$xvfb_run" "-screen 0 1366x768x24 -noreset" bash "$work/logoff.sh" "$out/snowcard-b.exe" "$work"
# The trace is read only where it shows the answers to WM_QUERYENDSESSION.
answers=$(grep -c 'received response WM_QUERYENDSESSION' "$work/wineboot.trace")
ended_by_wineboot=$(grep -c 'terminating process' "$work/wineboot.trace")
if [ "$(cat "$work/logoff.rc")" = 0 ] && [ ! -s "$work/logoff.err" ] && [ "$answers" -gt 0 ] &&
   [ "$ended_by_wineboot" -eq 0 ]; then
  pass "session's end: exit 0 after $(cat "$work/logoff.took") ms, the card ended itself"
else fail "session's end: rc=$(cat "$work/logoff.rc") after $(cat "$work/logoff.took") ms, $answers answers traced," \
  "ended by wineboot: $ended_by_wineboot, stderr: $(head -c 400 "$work/logoff.err")"; fi

# 5. No display for Wine: the card cannot open its screen. Wine 10 (Debian 13) then tries its
# Wayland driver, whose library complains on stderr when XDG_RUNTIME_DIR is not set (as under a
# bare root shell; a desktop session always sets it): a runtime folder without a compositor in it
# leaves stderr to the card.
mkdir -p -m 700 "$work/runtime"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" wine "$out/snowcard-a.exe" 2>"$work/nodisp.err" \
  >"$work/nodisp.out"; rc=$?
wineserver -k 2>/dev/null
if [ $rc -eq 0 ] && [ "$(grep -c '' "$work/nodisp.err")" -eq 1 ] && [ ! -s "$work/nodisp.out" ]; then
  pass "no display: exit 0: $(cat "$work/nodisp.err")"
else
  fail "no display: rc=$rc, stderr: $(head -c 400 "$work/nodisp.err"), stdout: $(head -c 200 "$work/nodisp.out")"
fi

echo "$failures failed"
[ $failures -eq 0 ]
