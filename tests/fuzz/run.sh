#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, AddressSanitizer, UBSan) in a build folder of its own,
# runs each over the inputs that once made it crash (tests/fuzz/regressions/<target>/, kept for
# good), then fuzzes each for a bounded time from small seed corpora with the card's real assets:
# the data-block decoder, unpack_memory, sprite_load_memory once from each picture format's seeds
# (BMP, JPEG 2000, PNG), a card's slot bytes read and run as a whole card, and a page's slot text. Exits non-zero when the build fails or a fuzzer finds a crash; the
# input is left in the build folder as crash-* (or oom-*, timeout-*): add it to the regressions.
#   tests/fuzz/run.sh [build folder] [seconds]     defaults: <checkout>/build-fuzz, 20
# Each picture format gets half the seconds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-20}

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >/dev/null
cmake --build "$build" -j2

# Two seeds: last index 101, label 0 and the string "abc" (U+5616 U+5632) with its zero unit; and
# last index 32767, label 0 and 180 strings of 76 characters U+5FFF, which decode to 20520 bytes,
# so the fuzzer starts right at the buffer's end.
corpus="$build/corpus/decode_data_block"
mkdir -p "$corpus"
printf '\145\000\000\000\026\126\062\126\000\000' >"$corpus/seed_abc"
unit='\377\137'
line="$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit$unit"
line="$line$line$line$line\000\000"
{
  printf '\377\177\000\000'
  i=0
  while [ $i -lt 180 ]; do
    printf "$line"
    i=$((i + 1))
  done
} >"$corpus/seed_full_buffer"

# unpack_memory: the card's module packed as the build packs it.
mkdir -p "$build/corpus/unpack_memory"
"$build/unpack_seed" "$root/asset_sets/common/music.mod" "$build/corpus/unpack_memory/seed_music"

# sprite_load_memory: the background, the icon and set A's pictures, and BMP copies of two of them
# (24-bit, and 8-bit RLE) made with ImageMagick.
for format in bmp j2k png; do mkdir -p "$build/corpus/picture_$format"; done
cp "$root/asset_sets/common/background.j2k" "$build/corpus/picture_j2k/"
cp "$root/asset_sets/common/icon.png" "$root/asset_sets/a/flakes.png" "$root/asset_sets/a/banner.png" \
  "$build/corpus/picture_png/"
convert "$root/asset_sets/common/icon.png" bmp3:"$build/corpus/picture_bmp/icon.bmp"
convert "$root/asset_sets/a/flakes.png" -type Palette -compress RLE bmp3:"$build/corpus/picture_bmp/flakes_rle8.bmp"

# The slot fuzzers: cards A and B, and the cards an edited slot may hold (slot_seeds.cpp), as slot
# bytes and as a page's slot text.
"$build/slot_seeds" "$root" "$build/corpus/card_slot" "$build/corpus/card_slot_text"

# Every input that ever made a fuzzer crash, once each. Among them are headers that declare huge
# pictures in a few bytes, which must be refused before anything is allocated for the pixels, so
# here no single allocation may exceed 64 MB.
for target in decode_data_block unpack_memory sprite_load_memory card_slot card_slot_text; do
  inputs=("$here/regressions/$target"/*)
  if [ -e "${inputs[0]}" ]; then
    "$build/${target}_fuzzer" -malloc_limit_mb=64 "${inputs[@]}"
  fi
done

# One bounded run: its whole output goes to $build/fuzz-<target>-<corpus>.log, its summary lines
# here. The fuzzer's own exit status is the function's: on a crash (or an oom or a timeout) the
# end of its report is shown as well. Inputs are at most 64 KiB, or `max_len` bytes.
fuzz() {
  local target=$1 corpus=$2 time=$3 max_len=${4:-65536} status=0
  local log
  log="$build/fuzz-$target-$(basename "$corpus").log"
  "$build/${target}_fuzzer" -max_total_time="$time" -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$build/" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)|crash-|oom-|timeout-' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzz: ${target}_fuzzer over $corpus exited with status $status (whole output: $log)"
  fi
  return "$status"
}
# Every run is made, then the script fails if any of them did.
failed=()
half=$(( (seconds + 1) / 2 ))
fuzz decode_data_block "$corpus" "$seconds" || failed+=(decode_data_block)
fuzz unpack_memory "$build/corpus/unpack_memory" "$seconds" || failed+=(unpack_memory)
for format in bmp j2k png; do
  fuzz sprite_load_memory "$build/corpus/picture_$format" "$half" || failed+=("sprite_load_memory ($format)")
done
# A slot is as large as a program's slot holds (512 KiB), and its text a third larger.
fuzz card_slot "$build/corpus/card_slot" "$seconds" 524288 || failed+=(card_slot)
fuzz card_slot_text "$build/corpus/card_slot_text" "$seconds" 700000 || failed+=(card_slot_text)
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
