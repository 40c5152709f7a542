// make_text_sprite: an opaque black sprite is cleared to transparent with all four channels
// written, then the text is blended over it, so each covered pixel ends with the text's colour
// and its coverage as alpha. No colour key is set: alpha alone makes the background invisible.
#include "assets/text_sprite.h"

#include "runtime/draw.h"
#include "runtime/sprite.h"

void make_text_sprite(int sprite, std::string_view text, int width, int height, std::uint32_t color) {
  sprite_create(sprite, width, height, sprite_mode_alpha);
  sprite_begin_drawing(sprite);
  draw_set_mode(draw_mode_all_channels);
  draw_box(0, 0, width, height, 0);
  draw_set_font(0);
  draw_set_mode(draw_mode_blend);
  draw_text(0, 0, text, color, make_rgba(255, 255, 255, 0));
  draw_end();
}
