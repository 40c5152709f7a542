#!/usr/bin/env bash
# One whole 1920-frame run of the card (a sanitizer build) under LeakSanitizer on a private Xvfb
# server. Usage: lsan_whole_run.sh <card binary> <suppressions> <source root> <keep-libraries shim>
# Passes when the card exits with 0 and the report holds no direct leak and no leak allocated
# through our own code. Blocks reported as indirect leaks without a frame of ours hang off a
# suppressed system-library block (libdbus, Mesa): they are reported apart because their parent is
# suppressed, and those libraries, built without frame pointers, leave their stacks unreadable.
# The shim, preloaded into the card alone, keeps every library loaded to the end, so that a block a
# library's globals still hold at exit counts as held (Mesa's llvmpipe keeps three on AVX-512
# machines), and every stack can be read.
set -u
card=$1
suppressions=$2
root=$3
keep_libraries=$4
report=$(mktemp)
trap 'rm -f "$report"' EXIT
SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 LSAN_OPTIONS="suppressions=$suppressions:exitcode=0" \
  bash "$root/tests/xvfb_run.sh" "-screen 0 1024x768x24" env LD_PRELOAD="$keep_libraries" "$card" 2>"$report"
rc=$?
cat "$report"
failures=0
if [ $rc -ne 0 ]; then echo "FAIL: exit code $rc"; failures=$((failures + 1)); fi
if grep -q "^Direct leak" "$report"; then echo "FAIL: a direct leak"; failures=$((failures + 1)); fi
# Each leak's stack runs to the next blank line; ours name the card or a source file of the tree.
if awk -v card="$card" -v root="$root/" '
     /leak of/ { in_leak = 1; next }
     /^$/ { in_leak = 0 }
     in_leak && (index($0, card) || index($0, root)) { found = 1 }
     END { exit found ? 0 : 1 }' "$report"; then
  echo "FAIL: a leak allocated through our code"; failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "ok: no leak of ours in a whole run"
[ $failures -eq 0 ]
