// A complete set of good card inputs made in memory, for the build-step and end-to-end tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "assets/embed/card_source.h"
#include "tests/assets/png_fixture.h"

// A stand-in tracker module of `length` bytes (at least 2110): a 4-channel ProTracker "M.K."
// module (title, 31 sample headers, an order list of pattern 0, the tag at byte 1080, one 64-row
// pattern) whose one looped sample fills the rest of the file with a wave from a fixed formula, so
// that libmodplug plays it and it packs the way a real module does.
inline std::vector<std::uint8_t> synthetic_module(std::size_t length) {
  constexpr std::string_view title = "snowcard test module";
  constexpr std::size_t pattern_at = 1084, samples_at = pattern_at + 64 * 4 * 4;
  std::vector<std::uint8_t> out(length, 0);
  for (std::size_t i = 0; i < title.size(); ++i) out[i] = static_cast<std::uint8_t>(title[i]);
  const std::size_t words = (length - samples_at) / 2;  // sample lengths count 16-bit words
  for (std::size_t s = 0; s < 31; ++s) {
    std::uint8_t* header = &out[20 + 30 * s];
    if (s == 0) {
      header[22] = static_cast<std::uint8_t>(words >> 8);
      header[23] = static_cast<std::uint8_t>(words);
      header[25] = 64;  // volume
      header[28] = static_cast<std::uint8_t>(words >> 8);  // looped from its start over its length
      header[29] = static_cast<std::uint8_t>(words);
    } else {
      header[29] = 1;  // an empty sample's loop length is one word
    }
  }
  out[950] = 1;    // one order: pattern 0
  out[951] = 127;
  out[1080] = 'M', out[1081] = '.', out[1082] = 'K', out[1083] = '.';
  constexpr int periods[] = {428, 381, 339, 320, 285, 254, 226, 214};  // C-2 to C-3
  for (std::size_t row = 0; row < 64; row += 4) {
    std::uint8_t* cell = &out[pattern_at + row * 16 + (row / 4 % 4) * 4];
    const int period = periods[row / 4 % 8];
    cell[0] = static_cast<std::uint8_t>(period >> 8);  // sample 1: high nibble 0
    cell[1] = static_cast<std::uint8_t>(period);
    cell[2] = 0x10;  // sample 1's low nibble, no effect
  }
  for (std::size_t i = samples_at; i < length; ++i) {
    out[i] = static_cast<std::uint8_t>(128 + ((i * 37) % 64) - ((i * 11) % 32));
  }
  return out;
}

// Bytes from a fixed linear congruential sequence: they do not compress.
inline std::vector<std::uint8_t> noise(std::size_t length, std::uint32_t seed = 12345) {
  std::vector<std::uint8_t> out(length);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return out;
}

// Sheet colours: every column band (tile) has its own colour, and a few pixels near black.
inline Rgb sheet_colour(int x, int y) {
  const int tile = x / 32;
  if ((x % 32) < 4 && (y % 8) < 2) return {0, 0, 0};  // exact black: transparent
  if (x % 32 == 31 && y == 0) return {0, 0, 1};
  if (x % 32 == 31 && y == 1) return {1, 1, 1};
  return {static_cast<std::uint8_t>(40 + 50 * tile), static_cast<std::uint8_t>(250 - 40 * tile),
          static_cast<std::uint8_t>(x % 32 * 8 + y % 8)};
}

inline Rgb banner_colour(int x, int y) {
  if (y < 10 || x < 10) return {0, 0, 0};
  return {static_cast<std::uint8_t>(x % 251), static_cast<std::uint8_t>(y * 2), static_cast<std::uint8_t>((x + y) % 7)};
}

inline Rgb icon_colour(int x, int y) { return {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 200}; }

inline CardFiles good_card_files() {
  CardFiles files;
  files.background = {"common/background.j2k", j2k_header(800, 600, 3)};
  files.module = {"common/music.mod", synthetic_module(8514)};
  files.flakes = {"a/flakes.png", write_png({.width = 160, .height = 32, .colour = sheet_colour})};
  files.banner = {"a/banner.png", write_png({.width = 550, .height = 118, .colour = banner_colour})};
  files.icon = {"common/icon.png", write_png({.width = 32, .height = 32, .colour = icon_colour})};
  return files;
}
