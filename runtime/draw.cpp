// Drawing on a sprite's pixels. The state (target and mode) exists only between
// sprite_begin_drawing and draw_end; the target is looked up by number at every operation, so a
// sprite freed in between is simply not drawn on. Every operation is clipped to the sprite. Each
// operation is a step of the sprite's (sprite_step), holding what it draws (the image shared, the
// text's coverage, the colour and mode), so that the sprite can make its pixels again by doing the
// operations again.
#include "runtime/draw.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "runtime/font.h"
#include "runtime/image.h"
#include "runtime/sprite.h"

namespace {

struct DrawState {
  int sprite = 0;
  int mode = 0;
  int font = -1;  // none until draw_set_font
};

std::optional<DrawState> state;

struct Rgba {
  int r, g, b, a;
};

// Composites a source pixel of alpha a over a target pixel of alpha T, in integers with every
// division truncating; alpha 255 replaces the target, alpha 0 leaves it.
void blend(std::uint8_t* px, Rgba s) {
  if (s.a == 0) return;
  const int t = px[3];
  if (t == 0) {
    px[0] = static_cast<std::uint8_t>(s.r);
    px[1] = static_cast<std::uint8_t>(s.g);
    px[2] = static_cast<std::uint8_t>(s.b);
    px[3] = static_cast<std::uint8_t>(s.a);
    return;
  }
  const int kept = t * (255 - s.a);
  const int added = s.a * 255;
  const int total = kept + added;
  const int source[3] = {s.r, s.g, s.b};
  for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>((px[c] * kept + source[c] * added) / total);
  px[3] = static_cast<std::uint8_t>(total / 255);
}

// One pixel under `mode`: blend, all four channels, or (any other mode) the colour's red, green
// and blue with the target's alpha kept.
void put(std::uint8_t* px, Rgba s, int mode) {
  switch (mode) {
    case draw_mode_blend:
      blend(px, s);
      break;
    case draw_mode_all_channels:
      px[3] = static_cast<std::uint8_t>(s.a);
      [[fallthrough]];
    default:
      px[0] = static_cast<std::uint8_t>(s.r);
      px[1] = static_cast<std::uint8_t>(s.g);
      px[2] = static_cast<std::uint8_t>(s.b);
  }
}

// The part of the box (x, y, w, h) inside a sprite of width x height; empty when none is.
struct Span2D {
  int left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
};
Span2D clip(long long x, long long y, long long w, long long h, int width, int height) {
  return {static_cast<int>(std::clamp<long long>(x, 0, width)), static_cast<int>(std::clamp<long long>(y, 0, height)),
          static_cast<int>(std::clamp<long long>(x + w, 0, width)),
          static_cast<int>(std::clamp<long long>(y + h, 0, height))};
}

std::uint8_t* pixel(Sprite& s, int x, int y) {
  return s.pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)) * 4;
}

// Does `op` (a step: it draws on the sprite it is given) on the target. Where there is no memory
// to keep the step, the operation is done on the target's pixels all the same, which the sprite
// then keeps (sprite_find).
template <class Op>
void on_target(Op op) {
  if (!state) return;
  try {
    sprite_step(state->sprite, SpriteStep(op));
    return;
  } catch (const std::bad_alloc&) {
  }
  if (Sprite* s = sprite_find(state->sprite)) op(*s);
}

void box_on(Sprite& s, int x, int y, int width, int height, Rgba c, int mode) {
  const Span2D area = clip(x, y, width, height, s.width, s.height);
  if (area.empty()) return;
  for (int ty = area.top; ty < area.bottom; ++ty)
    for (int tx = area.left; tx < area.right; ++tx) put(pixel(s, tx, ty), c, mode);
}

Rgba rgba_of(std::uint32_t color) {
  return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF),
          static_cast<int>(color >> 24)};
}

// One line of text with its box's top-left corner at (x, y), over a box of `back` unless its alpha
// is 0 (see draw_text).
void text_on(Sprite& s, const TextCoverage& line, int x, int y, std::uint32_t front, std::uint32_t back, int mode) {
  if ((back >> 24) != 0) box_on(s, x, y, line.width, line.height, rgba_of(back), mode);
  const Span2D area = clip(x, y, line.width, line.height, s.width, s.height);
  if (area.empty()) return;
  const int front_alpha = static_cast<int>(front >> 24);
  Rgba ink = rgba_of(front);
  ink.a = 0;
  for (int ty = area.top; ty < area.bottom; ++ty) {
    const std::uint8_t* row =
        line.coverage.data() + static_cast<std::size_t>(ty - y) * static_cast<std::size_t>(line.width);
    for (int tx = area.left; tx < area.right; ++tx) {
      const int c = row[tx - x];
      if (c == 0) continue;  // no glyph here: the pixel keeps what it had
      // The coverage stands for a white-on-black pixel whose red, green and blue sum to 3c.
      Rgba p = ink;
      p.a = 3 * c * front_alpha / 765;
      put(pixel(s, tx, ty), p, mode);
    }
  }
}

}  // namespace

int sprite_begin_drawing(int sprite) {
  draw_end();  // drawing is never nested: an open target is finished first
  if (!sprite_exists(sprite)) return 0;
  state = DrawState{.sprite = sprite};
  return 1;
}

void draw_set_mode(int mode) {
  if (state) state->mode = mode;
}

void draw_image(int image, int x, int y) {
  if (!state || !sprite_exists(state->sprite)) return;
  std::shared_ptr<const Image> picture = image_share(image);
  if (picture == nullptr) return;
  const int mode = state->mode;
  on_target([picture, x, y, mode](Sprite& s) {
    const Span2D area = clip(x, y, picture->width, picture->height, s.width, s.height);
    if (area.empty()) return true;
    for (int ty = area.top; ty < area.bottom; ++ty) {
      const std::size_t row = static_cast<std::size_t>(ty - y) * static_cast<std::size_t>(picture->width);
      for (int tx = area.left; tx < area.right; ++tx) {
        const std::uint8_t* from = picture->rgb.data() + (row + static_cast<std::size_t>(tx - x)) * 3;
        put(pixel(s, tx, ty), {from[0], from[1], from[2], 255}, mode);  // a 24-bit image is opaque
      }
    }
    return true;
  });
}

void draw_box(int x, int y, int width, int height, std::uint32_t color) {
  if (!state || !sprite_exists(state->sprite)) return;
  const int mode = state->mode;
  on_target([x, y, width, height, color, mode](Sprite& s) {
    box_on(s, x, y, width, height, rgba_of(color), mode);
    return true;
  });
}

void draw_set_font(int font) {
  if (state) state->font = font;
}

void draw_text(int x, int y, std::string_view text, std::uint32_t front, std::uint32_t back) {
  if (!state || !sprite_exists(state->sprite) || text.empty()) return;
  TextCoverage rasterised;
  if (!font_rasterise(state->font, text, rasterised)) return;
  const int mode = state->mode;
  // The coverage is kept with the step: the font under the number may be another one later.
  std::shared_ptr<const TextCoverage> line;
  try {
    line = std::make_shared<const TextCoverage>(std::move(rasterised));
  } catch (const std::bad_alloc&) {
    if (Sprite* s = sprite_find(state->sprite)) text_on(*s, rasterised, x, y, front, back, mode);
    return;
  }
  on_target([line, x, y, front, back, mode](Sprite& s) {
    text_on(s, *line, x, y, front, back, mode);
    return true;
  });
}

void draw_end() {
  if (!state) return;
  const int sprite = state->sprite;
  state.reset();
  sprite_pixels_changed(sprite);
}
