// The card's drawing load: the background, five flake tiles, two words and the banner as sprites,
// and per frame the 512 turned, zoomed, faded flake draws that go with them.
#pragma once

#include <cmath>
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

// The flakes' part of a frame: rotation and zoom set before each of 512 keyed draws.
inline void draw_flake_load(int frame, int width, int height) {
  for (int i = 0; i < 512; ++i) {
    const int tile = i % 5;
    const int size = static_cast<int>(std::lround(std::sin(frame / (i % 17 * 5.0 + 50)) * 14 + 16));
    sprite_set_rotation(tile, static_cast<float>(std::sin((i + frame) / 100.0) * 360), 0);
    sprite_set_zoom(0, size, size);
    const int x = (i * 97 + frame) % (width - 32);
    const int y = (i * 53 + frame * 2) % (height - 32);
    sprite_draw_keyed(tile, x, y, 4 * size + 128);
  }
}

}  // namespace bench
