// The font service: fontconfig matches a family to a file, FreeType opens it at an em height of
// round-half-up(points x dpi / 72) pixels, where dpi is the desktop's text resolution that the
// platform reports. Lines are rasterised glyph by glyph (no kerning, as the system's plain text
// output does) into one 8-bit coverage box; overlapping ink keeps the larger coverage.
#include "runtime/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"
#include "runtime/utf8.h"

namespace {

struct ConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct LibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

struct Font {
  Face face;
  std::string file;
  int ascent = 0;
  int descent = 0;
};

// Declared in this order so that the faces go before the library that made them.
std::unique_ptr<FcConfig, ConfigDeleter> config;
std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter> library;
std::map<int, Font> fonts;

bool services_up() {
  if (!config) config.reset(FcInitLoadConfigAndFonts());
  if (!library) {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) == 0) library.reset(l);
  }
  return config && library;
}

// The file (and face index in it) that fontconfig matches to the family, regular and upright.
bool match(const std::string& name, std::string& file, int& index) {
  Pattern pattern(FcPatternCreate());
  if (!pattern) return false;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config.get(), pattern.get(), &result));
  if (!found) return false;
  FcChar8* path = nullptr;
  if (FcPatternGetString(found.get(), FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  // fontconfig always answers with some font; say so when it is not the family asked for.
  FcChar8* family = nullptr;
  if (FcPatternGetString(found.get(), FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr &&
      FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(name.c_str())) != 0) {
    log_failure("font: a substitute stands in", name + " -> " + reinterpret_cast<const char*>(family));
  }
  return true;
}

// 26.6 fixed point to whole pixels, rounding outward.
int ceil_pixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

}  // namespace

int font_load(int font, const std::string& name, int size) {
  fonts.erase(font);
  if (!services_up()) return 0;
  const double dpi = platform::current().text_dpi();
  const double em = std::floor(size * dpi / 72.0 + 0.5);
  if (!(em >= 1.0 && em <= 4096.0)) return 0;
  std::string file;
  int index = 0;
  if (!match(name, file, index)) {
    log_failure("font: no font matches", name);
    return 0;
  }
  FT_Face f = nullptr;
  if (FT_New_Face(library.get(), file.c_str(), index, &f) != 0) {
    log_failure("font: the font file would not open", file);
    return 0;
  }
  Face face(f);
  if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(em)) != 0) return 0;
  const FT_Size_Metrics& m = face->size->metrics;
  try {
    memory_may_fail("font", font, sizeof(Font));
    Font made{.face = std::move(face),
              .file = file,
              .ascent = ceil_pixels(m.ascender),
              .descent = ceil_pixels(-m.descender)};
    fonts.insert_or_assign(font, std::move(made));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void font_release_all() {
  fonts.clear();
  library.reset();
  config.reset();
  service_released("fonts");
}

bool font_rasterise(int font, std::string_view text, TextCoverage& out) {
  out = TextCoverage{};
  auto it = fonts.find(font);
  if (it == fonts.end()) return false;
  const Font& f = it->second;
  FT_Face face = f.face.get();
  out.height = std::max(0, f.ascent + f.descent);
  out.baseline = f.ascent;

  // The box's width is the sum of the advances, so the glyphs are placed once it is known.
  FT_Pos advance = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char ch = utf8_next(text, at);
    at += ch.length;
    if (FT_Get_Char_Index(face, ch.code_point) == 0 &&
        std::find(out.missing.begin(), out.missing.end(), ch.code_point) == out.missing.end()) {
      out.missing.push_back(ch.code_point);
    }
    if (FT_Load_Char(face, ch.code_point, FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
  }
  out.width = static_cast<int>((advance + 32) >> 6);
  try {
    const std::size_t bytes = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    memory_may_fail("font", font, bytes);
    out.coverage.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    out = TextCoverage{};
    return false;
  }

  FT_Pos pen = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char ch = utf8_next(text, at);
    at += ch.length;
    if (FT_Load_Char(face, ch.code_point, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.buffer != nullptr && b.pitch > 0) {
      const int left = static_cast<int>((pen + 32) >> 6) + g->bitmap_left;
      const int top = out.baseline - g->bitmap_top;
      const int levels = std::max(2, static_cast<int>(b.num_grays));
      for (int row = 0; row < static_cast<int>(b.rows); ++row) {
        const int y = top + row;
        if (y < 0 || y >= out.height) continue;
        const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(row) * b.pitch;
        for (int col = 0; col < static_cast<int>(b.width); ++col) {
          const int x = left + col;
          if (x < 0 || x >= out.width) continue;
          const int c = src[col] * 255 / (levels - 1);
          std::uint8_t& dst = out.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                                           static_cast<std::size_t>(x)];
          dst = static_cast<std::uint8_t>(std::max<int>(dst, c));
        }
      }
    }
    pen += g->advance.x;
  }
  return true;
}

int font_em_pixels(int font) {
  auto it = fonts.find(font);
  return it == fonts.end() ? 0 : static_cast<int>(it->second.face->size->metrics.y_ppem);
}

std::string font_file(int font) {
  auto it = fonts.find(font);
  return it == fonts.end() ? std::string() : it->second.file;
}
