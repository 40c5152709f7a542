// What the build step compiles into a card: its data area and the figures of the blocks in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "assets/card_layout.h"

struct CardData {
  std::span<const std::uint8_t> area;  // the embedded data area
  // Labels: byte offsets of each block's first string, and of each plain PNG file.
  std::size_t background_block = 0;
  std::size_t music_block = 0;
  std::size_t flake_sheet = 0;
  std::size_t banner_image = 0;
  std::size_t icon_image = 0;
  // Payload sizes in bytes; the decoder is asked for length - 1 as its last index.
  int background_length = 0;
  int music_packed_length = 0;
  int module_length = 0;  // the module once unpacked
  std::size_t flake_sheet_length = 0;
  std::size_t banner_length = 0;
  std::size_t icon_length = 0;
  // The greeting words, UTF-8: `sprite_odd_word`'s, shown on odd music rows, and `sprite_even_word`'s;
  // a word set on two lines holds a line feed between them.
  std::string_view odd_word = standard_odd_word;
  std::string_view even_word = standard_even_word;
  // Each word's size in points at 96 dpi.
  int odd_word_points = word_font_points;
  int even_word_points = word_font_points;
};
