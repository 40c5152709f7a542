// The greeting words: a word made into a sprite of its own, on a transparent background, its
// smoothed glyph edges turned into partial alpha; a word set on two lines grows the sprite upward.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Makes sprite `sprite`, shown width x height, holding `text` in font 0 and `color`, its top-left
// corner at the sprite's; every pixel no glyph covers is (0, 0, 0, 0). Its pixels are the screen's
// scale times more each way (rounded up; width x height at scale 1), as the font's are. Text that
// does not fit is cut at the right and bottom edges. A line feed in `text` starts a second line
// where the first line's box ends (the font's cell, or taller for the symbol face's glyphs), and
// the sprite is that much taller, so that the last line stands where a word of one line would
// against the sprite's bottom edge.
// Returns the height the sprite is shown at. Needs an open screen.
int make_text_sprite(int sprite, std::string_view text, int width, int height, std::uint32_t color);
// The lines make_text_sprite sets `text` on: its parts between line feeds (one when it has none).
std::vector<std::string_view> text_sprite_lines(std::string_view text);
