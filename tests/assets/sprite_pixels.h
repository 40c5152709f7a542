// One pixel of a sprite as R, G, B, A, and its text for failure messages; for the tests of what
// drawing and text make of a sprite.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/sprite.h"

using Pixel = std::array<std::uint8_t, 4>;

// The pixel at (x, y) of a sprite that exists.
inline Pixel pixel_of(int sprite, int x, int y) {
  const Sprite* s = sprite_find(sprite);
  const std::uint8_t* p = s->pixels + (y * s->width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline std::string show(Pixel p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
         std::to_string(p[3]) + ")";
}
