// The card's pictures, each painted from code with fixed seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace paint {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

// 800 x 600: a moonlit winter night over snowy hills, pines and a lit cottage.
Picture background_paint();
// 160 x 32: five 32 x 32 snowflakes side by side on exact black. Set 'a' or 'b'.
Picture flakes_paint(char set);
// 550 x 118: the greeting banner on exact black. Set 'a' or 'b'.
Picture banner_paint(char set);
// 32 x 32: the window icon on exact black.
Picture icon_paint();

struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, straight alpha
};

// size x size: the same icon drawn at that size over real transparency, for the desktop's icon theme.
RgbaPicture icon_paint_rgba(int size);

}  // namespace paint
