// The card's sprites for the benchmarks: the background, five flake tiles, two words and the banner,
// with keyed (alpha 0) pixels scattered through them.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/sprite.h"

namespace bench {

inline std::vector<std::uint8_t> picture(int w, int h, std::uint8_t seed) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const auto v = static_cast<std::uint8_t>((i / 4) * 7 + seed);
    px[i] = v;
    px[i + 1] = static_cast<std::uint8_t>(v ^ 0x5A);
    px[i + 2] = 200;
    px[i + 3] = (v & 3) ? 255 : 0;
  }
  return px;
}

inline void make_card_sprites() {
  sprite_create_from_pixels(1000, 800, 600, picture(800, 600, 1));
  for (int k = 0; k < 5; ++k) sprite_create_from_pixels(k, 32, 32, picture(32, 32, static_cast<std::uint8_t>(k)));
  sprite_create_from_pixels(5, 256, 80, picture(256, 80, 9));
  sprite_create_from_pixels(6, 310, 80, picture(310, 80, 10));
  sprite_create_from_pixels(11, 550, 118, picture(550, 118, 11));
}

}  // namespace bench
