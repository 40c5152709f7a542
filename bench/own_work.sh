#!/usr/bin/env bash
# Instructions (callgrind's Ir, main thread) of each program's own work between the renderer's
# creation and its first present, and how they divide among the card's start-up steps. Unlike
# the wall time in bench/startup.sh, the count does not move with the machine's load.
# Usage: xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" bash bench/own_work.sh <build> [program...]
# The programs default to the minimal SDL program and <build>/app/snowcard_a. With KEEP=<dir> the
# callgrind files stay there (callgrind_annotate --inclusive=yes <file> shows every function).
set -eu
build=$(realpath "$1")
shift
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$build/bench/sdl_minimal_start" "$build/app/snowcard_a")
out=${KEEP:-$(mktemp -d)}
mkdir -p "$out"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$out"' EXIT
steps='sprite_load_memory|j2k_decode|opj_decode|decode_data_block|unpack_memory|music_load_memory|prepare_flake_and_banner_sprites'
steps+='|image_load_memory|font_load|FcInitLoadConfigAndFonts|make_text_sprite|seed_flakes|music_play|card_frame_pass'
steps+='|SDL_RenderPresent|SDL_UpdateTexture|SDL_CreateTexture|__memset_avx2_unaligned_erms|__memcpy_avx_unaligned_erms'
for p in "${programs[@]}"; do
  name=$(basename "$p")
  rm -f "$out/$name".*
  valgrind --tool=callgrind --trace-children=yes --collect-atstart=no --callgrind-out-file="$out/$name.%p" \
    env SDL_AUDIODRIVER=dummy LD_PRELOAD="$build/bench/libown_work_shim.so" "$p" >/dev/null 2>&1 || true
  file=$(grep -l 'first present' "$out/$name".* | head -1)
  echo "$p: $(grep -m1 '^totals:' "$file" | awk '{ printf "%.1f M instructions", $2 / 1e6 }')"
  # One line per step (the first, fullest, of the names callgrind gives a function).
  callgrind_annotate --inclusive=yes --threshold=100 "$file" 2>/dev/null |
    grep -E "^ *[0-9,]+ \(.*[:]([a-z_:]*\(anonymous namespace\)::)?($steps)[ (]" |
    awk -v steps="$steps" '{ n = $1; gsub(",", "", n); if (!match($0, "(" steps ")[ (]")) next;
           name = substr($0, RSTART, RLENGTH - 1); if (!(name in seen)) { seen[name] = 1; printf "    %7.1f M  %s\n", n / 1e6, name } }'
done
