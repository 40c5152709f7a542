// Drawing on a sprite's pixels between sprite_begin_drawing and draw_end.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int draw_mode_blend = 16;
inline constexpr int draw_mode_all_channels = 256;

// Makes `sprite` the drawing target; 0 when it does not exist.
int sprite_begin_drawing(int sprite);
// Chooses how drawing combines with the target: draw_mode_blend composites by alpha,
// draw_mode_all_channels writes all four bytes; any other mode (0 at every begin) writes red,
// green and blue and keeps the target's alpha.
void draw_set_mode(int mode);
// Draws image `image` with its top-left corner at (x, y), clipped to the target.
void draw_image(int image, int x, int y);
// Fills the rectangle with `color` under the current mode, clipped to the target.
void draw_box(int x, int y, int width, int height, std::uint32_t color);
// Makes font `font` the one draw_text uses on the current target, until drawing ends.
void draw_set_font(int font);
// Draws one line of text in the current font with its box's top-left corner (the top of the
// character cell, not the baseline) at (x, y). Each pixel a glyph covers with coverage c (0-255)
// takes the colour of `front` with alpha floor(3c x front's alpha / 765) under the current mode;
// the box is clipped to the target. A `back` of alpha 0 leaves the uncovered pixels unchanged;
// any other alpha first fills the box with `back`.
void draw_text(int x, int y, std::string_view text, std::uint32_t front, std::uint32_t back);
// Ends drawing; the sprite shows its new pixels from its next draw on.
void draw_end();

// The colour with red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr std::uint32_t make_rgba(int red, int green, int blue, int alpha) {
  return (static_cast<std::uint32_t>(red) & 0xFF) | ((static_cast<std::uint32_t>(green) & 0xFF) << 8) |
         ((static_cast<std::uint32_t>(blue) & 0xFF) << 16) | ((static_cast<std::uint32_t>(alpha) & 0xFF) << 24);
}
