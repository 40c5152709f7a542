// make_text_sprite: an opaque black sprite is cleared to transparent with all four channels
// written, then the text is blended over it, so each covered pixel ends with the text's colour
// and its coverage as alpha. No colour key is set: alpha alone makes the background invisible.
// The font is rasterised at the screen's scale (see font_load), so the sprite's pixels are that
// many times more too, and it is shown at its size in screen pixels.
#include "assets/text_sprite.h"

#include <cmath>

#include "runtime/draw.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"

void make_text_sprite(int sprite, std::string_view text, int width, int height, std::uint32_t color) {
  const double scale = screen_scale();
  const int pixels_wide = static_cast<int>(std::ceil(width * scale));
  const int pixels_high = static_cast<int>(std::ceil(height * scale));
  sprite_create(sprite, pixels_wide, pixels_high, sprite_mode_alpha);
  sprite_begin_drawing(sprite);
  draw_set_mode(draw_mode_all_channels);
  draw_box(0, 0, pixels_wide, pixels_high, 0);
  draw_set_font(0);
  draw_set_mode(draw_mode_blend);
  draw_text(0, 0, text, color, make_rgba(255, 255, 255, 0));
  draw_end();
  sprite_set_zoom(sprite, width, height);
}
