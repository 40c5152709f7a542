// Drawing on a sprite's pixels. The state (target and mode) exists only between
// sprite_begin_drawing and draw_end; the target is looked up by number at every operation, so a
// sprite freed in between is simply not drawn on. Every operation is clipped to the sprite.
#include "runtime/draw.h"

#include <algorithm>
#include <optional>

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

Sprite* target() { return state ? sprite_find(state->sprite) : nullptr; }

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

// One pixel under the current mode: blend, all four channels, or (any other mode) the colour's
// red, green and blue with the target's alpha kept.
void put(std::uint8_t* px, Rgba s) {
  switch (state->mode) {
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

}  // namespace

int sprite_begin_drawing(int sprite) {
  draw_end();  // drawing is never nested: an open target is finished first
  if (sprite_find(sprite) == nullptr) return 0;
  state = DrawState{.sprite = sprite};
  return 1;
}

void draw_set_mode(int mode) {
  if (state) state->mode = mode;
}

void draw_image(int image, int x, int y) {
  Sprite* s = target();
  const Image* picture = image_find(image);
  if (s == nullptr || picture == nullptr) return;
  const Span2D area = clip(x, y, picture->width, picture->height, s->width, s->height);
  if (area.empty()) return;
  for (int ty = area.top; ty < area.bottom; ++ty) {
    const std::size_t row = static_cast<std::size_t>(ty - y) * static_cast<std::size_t>(picture->width);
    for (int tx = area.left; tx < area.right; ++tx) {
      const std::uint8_t* from = picture->rgb.data() + (row + static_cast<std::size_t>(tx - x)) * 3;
      put(pixel(*s, tx, ty), {from[0], from[1], from[2], 255});  // a 24-bit image is opaque
    }
  }
}

void draw_box(int x, int y, int width, int height, std::uint32_t color) {
  Sprite* s = target();
  if (s == nullptr) return;
  const Span2D area = clip(x, y, width, height, s->width, s->height);
  if (area.empty()) return;
  const Rgba c{static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
               static_cast<int>((color >> 16) & 0xFF), static_cast<int>(color >> 24)};
  for (int ty = area.top; ty < area.bottom; ++ty)
    for (int tx = area.left; tx < area.right; ++tx) put(pixel(*s, tx, ty), c);
}

void draw_set_font(int font) {
  if (state) state->font = font;
}

void draw_text(int x, int y, std::string_view text, std::uint32_t front, std::uint32_t back) {
  Sprite* s = target();
  if (s == nullptr || text.empty()) return;
  TextCoverage line;
  if (!font_rasterise(state->font, text, line)) return;
  if ((back >> 24) != 0) draw_box(x, y, line.width, line.height, back);
  const Span2D area = clip(x, y, line.width, line.height, s->width, s->height);
  if (area.empty()) return;
  const int front_alpha = static_cast<int>(front >> 24);
  const Rgba ink{static_cast<int>(front & 0xFF), static_cast<int>((front >> 8) & 0xFF),
                 static_cast<int>((front >> 16) & 0xFF), 0};
  for (int ty = area.top; ty < area.bottom; ++ty) {
    const std::uint8_t* row =
        line.coverage.data() + static_cast<std::size_t>(ty - y) * static_cast<std::size_t>(line.width);
    for (int tx = area.left; tx < area.right; ++tx) {
      const int c = row[tx - x];
      if (c == 0) continue;  // no glyph here: the pixel keeps what it had
      // The coverage stands for a white-on-black pixel whose red, green and blue sum to 3c.
      Rgba p = ink;
      p.a = 3 * c * front_alpha / 765;
      put(pixel(*s, tx, ty), p);
    }
  }
}

void draw_end() {
  if (!state) return;
  const int sprite = state->sprite;
  state.reset();
  sprite_pixels_changed(sprite);
}
