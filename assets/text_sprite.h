// The greeting words: a line of text made into a sprite of its own, on a transparent background,
// its smoothed glyph edges turned into partial alpha.
#pragma once

#include <cstdint>
#include <string_view>

// Makes sprite `sprite`, shown width x height, holding `text` in font 0 and `color`, its top-left
// corner at the sprite's; every pixel no glyph covers is (0, 0, 0, 0). Its pixels are the screen's
// scale times more each way (rounded up; width x height at scale 1), as the font's are. Text that
// does not fit is cut at the right and bottom edges. Needs an open screen.
void make_text_sprite(int sprite, std::string_view text, int width, int height, std::uint32_t color);
