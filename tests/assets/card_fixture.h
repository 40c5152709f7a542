// A complete set of good card inputs made in memory, for the build-step and end-to-end tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "assets/embed/card_source.h"
#include "tests/assets/png_fixture.h"

// A stand-in tracker module: a header, an order list, note patterns that repeat with small
// changes and a sampled wave, all from fixed formulas, so it packs the way a real module does.
inline std::vector<std::uint8_t> synthetic_module(std::size_t length) {
  constexpr std::string_view title = "snowcard test module";
  std::vector<std::uint8_t> out(length);
  for (std::size_t i = 0; i < length; ++i) {
    if (i < title.size()) {
      out[i] = static_cast<std::uint8_t>(title[i]);
    } else if (i < 1084) {
      out[i] = static_cast<std::uint8_t>(i % 30 < 22 ? 0 : i % 7);
    } else if (i < 6000) {
      const std::size_t row = (i - 1084) / 16;
      out[i] = static_cast<std::uint8_t>((row % 8) * 12 + (row / 64) % 3 + (i % 4 == 0 ? 0x10 : 0));
    } else {
      out[i] = static_cast<std::uint8_t>(128 + ((i * 37) % 64) - ((i * 11) % 32));
    }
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
