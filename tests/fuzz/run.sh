#!/bin/sh
# Builds the data-block fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) in a build folder
# of its own and runs it for a bounded time. Exits non-zero when the build fails or the fuzzer
# finds a crash (the input is left in the build folder as crash-*).
#   tests/fuzz/run.sh [build folder] [seconds]     defaults: <checkout>/build-fuzz, 20
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${2:-20}

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

# Two seeds: last index 101, label 0 and the string "abc" (U+5616 U+5632) with its zero unit; and
# last index 32767, label 0 and 180 strings of 76 characters U+5FFF, which decode to 20520 bytes,
# so the fuzzer starts right at the buffer's end.
corpus="$build/corpus"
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

"$build/decode_data_block_fuzzer" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$build/" "$corpus"
