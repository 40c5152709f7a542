#!/usr/bin/env bash
# The cards' Debian packages, as a friend receives them.
# Usage: package_test.sh <build dir> <source dir> <card folder> <own build dir> <present trace shim>
#   1. snowcard-a and snowcard-b from the build's CPack: the package names the font package and the
#      package of every shared library the built binary needs in Depends, holds the binary, the
#      desktop entry (desktop-file-validate) and the icons, and its binary, taken out of the package
#      alone, runs under Xvfb: its window shows, it presents pictures, and Escape held over three
#      of them ends it with 0 within the exit deadline, nothing on stderr.
#   2. A card of one's own from <card folder> (flakes.png, banner.png, words.txt, picture.jpg,
#      music.xm) with tools/package.sh: its own package name, its own flakes and words in the
#      binary, the build's lines on the picture's scaling and the tune's length, and the packaged
#      binary running under Xvfb; and a folder whose flakes break a rule stops the command with the
#      file, the rule and the figure.
set -u
. "$(dirname "$0")/../xvfb_common.sh"
build=$1
source=$2
card_folder=$3
own_build=$4
export PRESENT_TRACE_SHIM=$5
export SDL_AUDIODRIVER=dummy
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
check_not() {  # check_not <description> <command...>: the command must fail
  local what=$1
  shift
  if "$@"; then fail "$what"; else pass "$what"; fi
}

# Whether a Depends field names a package (as a whole item, with or without a version).
depends_on() {
  local item
  while read -r item; do
    [ "${item%% *}" = "$2" ] && return 0
  done < <(tr ',' '\n' <<<"$1")
  return 1
}

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# The Debian package of each shared library a binary needs, e.g. libsdl2-2.0-0.
needed_packages() {
  local soname
  for soname in $(objdump -p "$1" | awk '/NEEDED/ { print $2 }'); do
    dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1
  done | sort -u
}

# Whether a binary holds a file's bytes (the card embeds its PNG pictures as they are).
holds_bytes() {
  perl -e 'local $/; open my $f, "<:raw", $ARGV[0] or die; my $hay = <$f>;
           open my $g, "<:raw", $ARGV[1] or die; my $needle = <$g>; exit(index($hay, $needle) < 0)' "$1" "$2"
}

# Runs a binary on its own Xvfb: waits for its window and its second picture, holds Escape over
# three presents, and prints "<exit code> <ms from keydown>" ("none" when it never came so far).
run_until_escape() {
  cat >"$work/session.sh" <<'INNER'
card=$1; work=$2
. "$3"
card_start "$work/run.trace" "$work/run.err"
wait_window && xdotool search --onlyvisible --name "Merry Christmas" > "$work/window.txt" 2>&1
if wait_presents "$work/run.trace" 2; then
  down=$(escape "$work/run.trace")
  wait $pid; rc=$?
  echo "$rc $(( ($(date +%s%N) - down) / 1000000 ))" > "$work/run.txt"
else
  kill $pid 2>/dev/null; wait $pid
fi
INNER
  rm -f "$work/run.txt" "$work/window.txt"
  bash "$xvfb_run" "-screen 0 1366x768x24 -noreset" bash "$work/session.sh" "$1" "$work" "$xvfb_session"
  cat "$work/run.txt" 2>/dev/null || echo "none"
}

# Whether a run_until_escape result is an exit 0 within the deadline, the window shown and stderr
# empty.
ended_by_escape() {
  local rc=${1%% *} ms=${1#* }
  [ "$rc" = 0 ] && [ "$ms" -lt "$exit_deadline_ms" ] && [ -s "$work/window.txt" ] && [ ! -s "$work/run.err" ]
}

# One card's package, against the binary the build made: fields, contents, desktop entry, icons.
# Extracted into $work/<card>.
check_package() {
  local card=$1 deb=$2 built=$3 package=${1//_/-} root=$work/$1
  local info contents
  info=$(dpkg-deb --info "$deb") || { fail "$card: dpkg-deb --info $deb"; return; }
  contents=$(dpkg-deb --contents "$deb")
  check "$card: Package: $package" grep -qx " Package: $package" <<<"$info"
  check "$card: Version: $version" grep -qx " Version: $version" <<<"$info"
  local depends
  depends=$(sed -n 's/^ Depends: //p' <<<"$info")
  echo "   Depends: $depends"
  check "$card: Depends names fonts-urw-base35" depends_on "$depends" fonts-urw-base35
  local lib libs
  libs=$(needed_packages "$built")
  [ -n "$libs" ] || fail "$card: no shared library packages found for the built binary"
  for lib in $libs; do
    check "$card: Depends names $lib (a library the binary links against)" depends_on "$depends" "$lib"
  done
  for file in ./usr/bin/$card ./usr/share/applications/$card.desktop \
              ./usr/share/icons/hicolor/32x32/apps/$card.png; do
    check "$card: contents hold $file" grep -qE " $file\$" <<<"$contents"
  done

  mkdir -p "$root"
  dpkg-deb -x "$deb" "$root"
  local entry=$root/usr/share/applications/$card.desktop
  check "$card: desktop-file-validate $card.desktop" desktop-file-validate "$entry"
  check "$card: the entry is named Merry Christmas" grep -qx "Name=Merry Christmas" "$entry"
  check "$card: the entry runs $card" grep -qx "Exec=$card" "$entry"
  check "$card: the entry's icon is $card" grep -qx "Icon=$card" "$entry"
  local icon
  for icon in "$root"/usr/share/icons/hicolor/*/apps/"$card".png; do
    local size
    size=$(basename "$(dirname "$(dirname "$icon")")")
    local side=${size%x*}
    check "$card: icon $size is a ${size/x/ x } RGBA picture" \
      grep -q "PNG image data, ${size/x/ x }, 8-bit/color RGBA" <<<"$(file "$icon")"
    # The corner is clear, the trunk (x 16, y 28.5 of 32) opaque.
    check "$card: icon $size: alpha 0 at the corner, 1 on the trunk" test \
      "$(convert "$icon" -format "%[fx:p{0,0}.a] %[fx:p{$((side / 2)),$((side * 57 / 64))}.a]" info:)" = "0 1"
  done
}

# 1. The two cards from this build.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" -D "CPACK_COMPONENTS_ALL=snowcard_a;snowcard_b" \
  >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
for card in snowcard_a snowcard_b; do
  deb=$work/out/${card//_/-}_${version}_$arch.deb
  if [ -f "$deb" ]; then check_package "$card" "$deb" "$build/app/$card"; else fail "$card: no package $(basename "$deb")"; fi
done
result=$(run_until_escape "$work/snowcard_a/usr/bin/snowcard_a")
if ended_by_escape "$result"; then
  pass "the packaged snowcard_a alone, under Xvfb: window shown, exit 0 ${result#* } ms after Escape"
else
  fail "the packaged snowcard_a under Xvfb: exit and ms: $result, window: $(cat "$work/window.txt"), stderr: $(cat "$work/run.err")"
fi

# 2. A card of one's own, built and packaged by the README's command.
if bash "$source/tools/package.sh" --build "$own_build" --out "$work/own" own_card "$card_folder" >"$work/own.log" 2>&1; then
  pass "tools/package.sh own_card <folder>"
else
  tail -n 20 "$work/own.log"
  fail "tools/package.sh own_card <folder>"
fi
deb=$work/own/own-card_${version}_$arch.deb
if [ -f "$deb" ]; then
  check_package own_card "$deb" "$own_build/app/own_card"
  own=$work/own_card/usr/bin/own_card
  check "own_card: the binary holds the folder's flakes.png" holds_bytes "$own" "$card_folder/flakes.png"
  for set in a b; do
    check_not "own_card: the binary holds no flakes of card $set" \
      holds_bytes "$own" "$source/asset_sets/$set/flakes.png"
    check_not "own_card: the binary differs from snowcard_$set's" \
      cmp -s "$own" "$work/snowcard_$set/usr/bin/snowcard_$set"
  done
  printf '%s' "$(sed -n 1p "$card_folder/words.txt")" >"$work/word1"
  printf '%s' "$(sed -n 2p "$card_folder/words.txt")" >"$work/word2"
  check "own_card: the binary holds the folder's words \"$(cat "$work/word1")\" and \"$(cat "$work/word2")\"" \
    eval 'holds_bytes "$own" "$work/word1" && holds_bytes "$own" "$work/word2"'
  check "own_card: the build said how it scaled the picture" \
    grep -q "picture.jpg: 1200 x 600, not 800 x 600: cut to 800 x 600 around its centre (400 columns off" "$work/own.log"
  check "own_card: the build stated the tune's length" grep -q "music.xm: the tune is 0:0[0-9].[0-9] long" "$work/own.log"
  result=$(run_until_escape "$own")
  if ended_by_escape "$result"; then
    pass "the packaged own_card alone, under Xvfb: window shown, exit 0 ${result#* } ms after Escape"
  else
    fail "the packaged own_card under Xvfb: exit and ms: $result, window: $(cat "$work/window.txt"), stderr: $(cat "$work/run.err")"
  fi
  check "snowcard_a: the binary holds asset set a's flakes.png (the byte search works)" \
    holds_bytes "$work/snowcard_a/usr/bin/snowcard_a" "$source/asset_sets/a/flakes.png"
else
  fail "own_card: no package $(basename "$deb") ($(ls "$work/own" 2>/dev/null))"
fi

# A flake sheet of the wrong size: the command stops and says which file, which rule, which figure.
mkdir -p "$work/bad_card"
cp "$card_folder/banner.png" "$work/bad_card/banner.png"
cp "$card_folder/banner.png" "$work/bad_card/flakes.png"
bash "$source/tools/package.sh" --build "$own_build" --out "$work/bad" own_card "$work/bad_card" >"$work/bad.log" 2>&1
rc=$?
message=$(grep -m 1 "bad_card/flakes.png:" "$work/bad.log")
if [ $rc -ne 0 ] && grep -q "must be 160 x 32, is 550 x 118" <<<"$message" && ! ls "$work/bad"/*.deb >/dev/null 2>&1; then
  pass "a bad flake sheet stops the command (exit $rc): $message"
else
  tail -n 20 "$work/bad.log"
  fail "a bad flake sheet: exit $rc, message: $message"
fi

echo "$failures failed"
[ $failures -eq 0 ]
