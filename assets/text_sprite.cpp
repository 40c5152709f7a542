// make_text_sprite: an opaque black sprite is cleared to transparent with all four channels
// written, then the text is blended over it, so each covered pixel ends with the text's colour
// and its coverage as alpha. No colour key is set: alpha alone makes the background invisible.
// The font is rasterised at the screen's scale (see font_load), so the sprite's pixels are that
// many times more too, and it is shown at its size in screen pixels. The second line of a word
// set on two starts where the first's box ends, in whole screen pixels, so that it keeps its place
// against the sprite's bottom edge at any scale.
#include "assets/text_sprite.h"

#include <cmath>
#include <vector>

#include "assets/card_layout.h"
#include "runtime/draw.h"
#include "runtime/font.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"

std::vector<std::string_view> text_sprite_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

int make_text_sprite(int sprite, std::string_view text, int width, int height, std::uint32_t color) {
  const std::vector<std::string_view> lines = text_sprite_lines(text);
  const double scale = screen_scale();
  // Each line starts where the box of the one above ends, in whole screen pixels.
  std::vector<int> tops(lines.size(), 0);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    TextCoverage above;
    const int box = font_measure(font_words, lines[i - 1], above) ? above.height : 0;
    tops[i] = tops[i - 1] + static_cast<int>(std::ceil(box / scale));
  }
  const int shown_height = height + tops.back();
  const int pixels_wide = static_cast<int>(std::ceil(width * scale));
  const int pixels_high = static_cast<int>(std::ceil(shown_height * scale));
  sprite_create(sprite, pixels_wide, pixels_high, sprite_mode_alpha);
  sprite_begin_drawing(sprite);
  draw_set_mode(draw_mode_all_channels);
  draw_box(0, 0, pixels_wide, pixels_high, 0);
  draw_set_font(font_words);
  draw_set_mode(draw_mode_blend);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int top = static_cast<int>(std::lround(tops[i] * scale));
    draw_text(0, top, lines[i], color, make_rgba(255, 255, 255, 0));
  }
  draw_end();
  sprite_set_zoom(sprite, width, shown_height);
  return shown_height;
}
