// FreeType handles live in unique_ptrs; glyphs are placed at 1/64 pixel so spacing stays even.
#include "lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#ifndef SNOWCARD_URW_FONT_DIR
#define SNOWCARD_URW_FONT_DIR "/usr/share/fonts/opentype/urw-base35"
#endif

namespace paint {
namespace {

struct LibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// Decodes UTF-8; the lettering is our own text, so malformed input is not expected.
std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For C3 A9, extra is 1, 0xC3 & 0x1F gives 3, and (3 << 6) | 0x29 gives U+00E9.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

// A rendered glyph: its box in whole pixels from the line's start on the baseline, with y growing
// downwards, and w * h coverage bytes without row padding.
struct Placed {
  int x, y, w, h;
  std::vector<unsigned char> bits;
};

}  // namespace

std::string urw_font_path(std::string_view file_name) {
  std::string path = std::string(SNOWCARD_URW_FONT_DIR) + "/" + std::string(file_name);
  if (!std::filesystem::exists(path))
    throw std::runtime_error(path + " is missing: install fonts-urw-base35 (tools/setup.sh)");
  return path;
}

Mask lettering_render(const std::string& font_path, int pixel_size, std::string_view text) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library)) throw std::runtime_error("FreeType init failed");
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(library.get(), font_path.c_str(), 0, &raw_face))
    throw std::runtime_error("cannot open font " + font_path);
  // Declared after library, so it is destroyed first; a face must be released before
  // FT_Done_FreeType runs.
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face(raw_face);
  FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixel_size));

  std::vector<Placed> glyphs;
  long pen = 0;  // 26.6
  FT_UInt previous = 0;
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (char32_t ch : code_points(text)) {
    const FT_UInt index = FT_Get_Char_Index(face.get(), ch);
    // Index 0 means both "no glyph yet" and "character not in the font", so no kerning follows
    // either.
    if (previous && FT_HAS_KERNING(face.get())) {
      FT_Vector k;
      FT_Get_Kerning(face.get(), previous, index, FT_KERNING_UNFITTED, &k);
      pen += k.x;
    }
    previous = index;
    // Without embedded bitmaps the slot holds an outline, which the sub-pixel shift below needs.
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
      throw std::runtime_error("cannot load a glyph");
    FT_GlyphSlot slot = face->glyph;
    // The fraction of the pen goes into the outline and the whole pixels into g.x: a pen of 200
    // shifts the outline by 8/64 and places the box at 3.
    FT_Outline_Translate(&slot->outline, pen & 63, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) throw std::runtime_error("cannot render a glyph");
    const FT_Bitmap& bm = slot->bitmap;
    Placed g{static_cast<int>(pen >> 6) + slot->bitmap_left, -slot->bitmap_top, static_cast<int>(bm.width),
             static_cast<int>(bm.rows), {}};
    // Rows lie pitch bytes apart, which can exceed the width, so each is copied separately.
    for (int r = 0; r < g.h; ++r)
      g.bits.insert(g.bits.end(), bm.buffer + r * bm.pitch, bm.buffer + r * bm.pitch + g.w);
    // A space has no ink: it leaves the crop box alone but still advances the pen.
    if (g.w > 0 && g.h > 0) {
      x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
      x1 = std::max(x1, g.x + g.w), y1 = std::max(y1, g.y + g.h);
      glyphs.push_back(std::move(g));
    }
    pen += slot->advance.x;
  }

  Mask m;
  // Without ink x0 and x1 still hold their INT_MAX and INT_MIN starts, so the empty 0 x 0 mask is
  // returned before they are subtracted.
  if (glyphs.empty()) return m;
  m.width = x1 - x0;
  m.height = y1 - y0;
  m.alpha.assign(static_cast<std::size_t>(m.width) * m.height, 0.0);
  for (const Placed& g : glyphs)
    for (int r = 0; r < g.h; ++r)
      for (int c = 0; c < g.w; ++c) {
        double& a = m.alpha[static_cast<std::size_t>(g.y - y0 + r) * m.width + (g.x - x0 + c)];
        // Boxes of neighbouring glyphs can overlap, so coverage adds up and is capped at 1.
        a = std::min(1.0, a + g.bits[static_cast<std::size_t>(r) * g.w + c] / 255.0);
      }
  return m;
}

Mask mask_grow(const Mask& m, double radius) {
  // Coverage ends at radius + 1 from a full source pixel, so this margin holds the whole soft
  // edge. With radius 2 the pad is 3, and coverage is 1 at distance 2, 0.5 at 2.5 and 0 at 3.
  const int pad = static_cast<int>(std::ceil(radius)) + 1;
  Mask out;
  out.width = m.width + 2 * pad;
  out.height = m.height + 2 * pad;
  out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 0.0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      double best = 0;
      for (int dy = -pad; dy <= pad; ++dy)
        for (int dx = -pad; dx <= pad; ++dx) {
          const double a = m.at(x - pad + dx, y - pad + dy);
          if (a <= 0) continue;
          // A source pixel of coverage a reaches about a - 0.5 pixels past its centre.
          const double reach = radius + a - 0.5 - std::hypot(dx, dy);
          best = std::max(best, std::clamp(reach + 0.5, 0.0, 1.0));
        }
      out.alpha[static_cast<std::size_t>(y) * out.width + x] = best;
    }
  return out;
}

}  // namespace paint
