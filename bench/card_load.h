// The card's sprites for the benchmarks: the background, five flake tiles, two words and the banner,
// with keyed (alpha 0) pixels scattered through them.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/card_layout.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"
#include "snow/flakes.h"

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
  sprite_create_from_pixels(sprite_background, picture_width, picture_height,
                            picture(picture_width, picture_height, 1));
  for (int k = 0; k < flake_tile_count; ++k) {
    sprite_create_from_pixels(sprite_first_flake + k, flake_tile_size, flake_tile_size,
                              picture(flake_tile_size, flake_tile_size, static_cast<std::uint8_t>(k)));
  }
  sprite_create_from_pixels(sprite_odd_word, odd_word_width, word_height, picture(odd_word_width, word_height, 9));
  sprite_create_from_pixels(sprite_even_word, even_word_width, word_height, picture(even_word_width, word_height, 10));
  sprite_create_from_pixels(sprite_banner, banner_width, banner_height, picture(banner_width, banner_height, 11));
}

// One frame as the card draws it on a `w` x `h` screen: the last frame shown, then the background,
// the flakes, a word and the banner.
inline void present_and_draw_frame(int frame, int w, int h) {
  screen_flip();
  screen_clear(0);
  sprite_draw(sprite_background, background_position(w, h).x, background_position(w, h).y);
  move_and_draw_flakes(frame, h);
  sprite_draw_keyed(sprite_even_word, even_word_position(w, h).x, even_word_position(w, h).y);
  sprite_draw_keyed(sprite_banner, banner_position(w, h).x, banner_position(w, h).y);
}

}  // namespace bench
