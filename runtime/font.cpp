// The font service: the platform offers a face for a family (a file, or bytes in memory that may
// be LZMA-packed), FreeType opens it at an em height of round-half-up(points x dpi x scale / 72)
// pixels, where dpi is the desktop's text resolution that the platform reports and scale its
// device pixels per screen pixel (1 on the desktop systems): text is rasterised for the device.
// Lines are rasterised glyph by glyph (no kerning, as the system's plain text output does) into
// one 8-bit coverage box; overlapping ink keeps the larger coverage. A packed face is unpacked
// once until the fonts are released, however many sizes are made of it. The symbol face is opened
// for a font only when one of its lines holds a character the font's own face lacks, so that a
// line its face draws whole costs nothing more and looks as it always did.
#include "runtime/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <new>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/packer.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"
#include "runtime/utf8.h"

namespace {

struct LibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// A face and the bytes FreeType reads it from for its whole life (empty for a face on disk);
// the face is declared after its bytes, so it goes first.
using FaceBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
struct OpenFace {
  FaceBytes bytes;
  Face face;
};

// A packed face unpacked once: every font opened from the same packed bytes (one per size that a
// measure of words tries) shares its bytes, so that each costs no second unpacking.
struct Unpacked {
  std::vector<std::uint8_t> packed;
  FaceBytes bytes;
};

struct Font {
  OpenFace own;
  OpenFace symbols;             // opened on first need; no face when the platform offers none
  bool symbols_tried = false;
  FT_UInt em = 0;
  std::string file;
  int ascent = 0;
  int descent = 0;
};

// Declared in this order so that the faces go before the library that made them.
std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter> library;
std::map<int, Font> fonts;
std::vector<Unpacked> unpacked;  // until font_release_all

bool services_up() {
  if (!library) {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) == 0) library.reset(l);
  }
  return library != nullptr;
}

bool same_family(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The face's bytes in memory, unpacked when they came packed (once for the same packed bytes);
// null for a face on disk. False when they do not unpack. Throws std::bad_alloc when the memory
// service refuses them.
bool face_bytes(int font, platform::FontFace& found, FaceBytes& bytes) {
  constexpr auto max_bytes = static_cast<std::size_t>(std::numeric_limits<int>::max());
  bytes = nullptr;
  if (!found.packed) {
    if (!found.bytes.empty()) bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(found.bytes));
    return true;
  }
  if (found.unpacked_size == 0 || found.unpacked_size > max_bytes || found.bytes.size() > max_bytes) return false;
  for (const Unpacked& u : unpacked) {
    if (u.packed == found.bytes && u.bytes->size() == found.unpacked_size) {
      bytes = u.bytes;
      return true;
    }
  }
  memory_may_fail("font", font, found.unpacked_size);
  std::vector<std::uint8_t> out(found.unpacked_size, 0);
  const int size = static_cast<int>(found.unpacked_size);
  if (unpack_memory(found.bytes.data(), static_cast<int>(found.bytes.size()), out.data(), size, packer_lzma) != size) {
    return false;
  }
  bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
  unpacked.push_back({std::move(found.bytes), bytes});
  return true;
}

// 26.6 fixed point to whole pixels, rounding outward.
int ceil_pixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

// Opens the face the platform found at `em` pixels into `out`; false (with the log's line) when it
// does not. Throws std::bad_alloc when the memory service refuses its bytes.
bool open_face(int font, platform::FontFace& found, FT_UInt em, OpenFace& out) {
  FaceBytes bytes;
  if (!face_bytes(font, found, bytes)) {
    log_failure("font: the packed face would not unpack", found.family);
    return false;
  }
  FT_Face f = nullptr;
  const FT_Error opened =
      !bytes ? FT_New_Face(library.get(), found.file.c_str(), found.index, &f)
             : FT_New_Memory_Face(library.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), found.index, &f);
  if (opened != 0) {
    log_failure("font: the font file would not open", !bytes ? found.file : found.family);
    return false;
  }
  Face face(f);
  if (FT_Set_Pixel_Sizes(face.get(), 0, em) != 0) return false;
  out.bytes = std::move(bytes);
  out.face = std::move(face);
  return true;
}

// The font's symbol face, opened the first time a line needs it; null when there is none.
FT_Face symbol_face(int font, Font& f) {
  if (!f.symbols_tried) {
    f.symbols_tried = true;
    platform::FontFace found;
    try {
      if (platform::current().font_find(platform::symbol_font_family, found)) open_face(font, found, f.em, f.symbols);
    } catch (const std::bad_alloc&) {
      f.symbols = OpenFace{};
    }
  }
  return f.symbols.face.get();
}

// The face that draws `c` in font `f`: its own when it has a glyph there, else the symbol face
// when that has one; `has` tells whether either does.
FT_Face face_for(int font, Font& f, char32_t c, bool& has) {
  FT_Face own = f.own.face.get();
  has = FT_Get_Char_Index(own, c) != 0;
  if (has) return own;
  FT_Face symbols = symbol_face(font, f);
  if (symbols != nullptr && FT_Get_Char_Index(symbols, c) != 0) {
    has = true;
    return symbols;
  }
  return own;
}

bool rasterise(int font, std::string_view text, TextCoverage& out, bool with_coverage) {
  out = TextCoverage{};
  auto it = fonts.find(font);
  if (it == fonts.end()) return false;
  Font& f = it->second;
  // The box's width is the sum of the advances, so the glyphs are placed once it is known; its
  // height is the font's cell, grown to hold the whole ink of each glyph the symbol face draws
  // (its stars and snowmen stand taller than a serif face's capitals). The sum is kept in 64
  // bits: FT_Pos is a long, 32 bits on Windows and wasm32, where a few hundred thousand wide
  // letters at 144 dpi would carry it past its range.
  int ascent = f.ascent;
  int descent = f.descent;
  std::int64_t advance = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char ch = utf8_next(text, at);
    at += ch.length;
    bool has = false;
    FT_Face face = face_for(font, f, ch.code_point, has);
    if (!has && std::find(out.missing.begin(), out.missing.end(), ch.code_point) == out.missing.end()) {
      out.missing.push_back(ch.code_point);
    }
    if (FT_Load_Char(face, ch.code_point, FT_LOAD_DEFAULT) != 0) continue;
    advance += face->glyph->advance.x;
    if (face != f.own.face.get()) {
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      ascent = std::max(ascent, ceil_pixels(m.horiBearingY));
      descent = std::max(descent, ceil_pixels(m.height - m.horiBearingY));
    }
  }
  out.height = std::max(0, ascent + descent);
  out.baseline = ascent;
  const std::int64_t width = (advance + 32) >> 6;
  if (width < 0 || width > std::numeric_limits<int>::max()) {
    out = TextCoverage{};
    return false;
  }
  out.width = static_cast<int>(width);
  if (!with_coverage) return true;
  try {
    // A box whose bytes no size_t counts (32 bits on wasm32) fails as a lack of memory does.
    if (out.height > 0 && static_cast<std::size_t>(out.width) > SIZE_MAX / static_cast<std::size_t>(out.height))
      throw std::bad_alloc();
    const std::size_t bytes = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    memory_may_fail("font", font, bytes);
    out.coverage.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    out = TextCoverage{};
    return false;
  }

  std::int64_t pen = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char ch = utf8_next(text, at);
    at += ch.length;
    bool has = false;
    FT_Face face = face_for(font, f, ch.code_point, has);
    if (FT_Load_Char(face, ch.code_point, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& b = g->bitmap;
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.buffer != nullptr && b.pitch > 0) {
      const std::int64_t left = ((pen + 32) >> 6) + g->bitmap_left;
      const int top = out.baseline - g->bitmap_top;
      const int levels = std::max(2, static_cast<int>(b.num_grays));
      for (int row = 0; row < static_cast<int>(b.rows); ++row) {
        const int y = top + row;
        if (y < 0 || y >= out.height) continue;
        const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(row) * b.pitch;
        for (int col = 0; col < static_cast<int>(b.width); ++col) {
          const std::int64_t x = left + col;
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

}  // namespace

int font_load(int font, const std::string& name, int size) {
  fonts.erase(font);
  if (!services_up()) return 0;
  // The em is whole screen pixels at the text dpi, as on a screen of one device pixel each, and then
  // that em in device pixels: so the word keeps the proportions, and the room, it has at scale 1.
  // (Rounded once from points straight to device pixels, 50 points at 1.4625 took an em of 97
  // where 67 screen pixels make 98, and each later glyph drifted left of its scaled place.)
  const double screen_em = std::floor(size * platform::current().text_dpi() / 72.0 + 0.5);
  const double em = std::floor(screen_em * platform::current().render_scale() + 0.5);
  if (!(em >= 1.0 && em <= 4096.0)) return 0;
  platform::FontFace found;
  if (!platform::current().font_find(name, found)) {
    log_failure("font: no font matches", name);
    return 0;
  }
  // The system always offers some face; say so when it is not the family asked for.
  if (!found.family.empty() && !same_family(found.family, name)) {
    log_failure("font: a substitute stands in", name + " -> " + found.family);
  }
  try {
    OpenFace own;
    if (!open_face(font, found, static_cast<FT_UInt>(em), own)) return 0;
    const FT_Size_Metrics& m = own.face->size->metrics;
    memory_may_fail("font", font, sizeof(Font));
    Font made{.own = std::move(own),
              .symbols = {},
              .symbols_tried = false,
              .em = static_cast<FT_UInt>(em),
              .file = found.file,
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
  unpacked.clear();
  library.reset();
  service_released("fonts");
}

bool font_rasterise(int font, std::string_view text, TextCoverage& out) { return rasterise(font, text, out, true); }

bool font_measure(int font, std::string_view text, TextCoverage& out) { return rasterise(font, text, out, false); }

int font_em_pixels(int font) {
  auto it = fonts.find(font);
  return it == fonts.end() ? 0 : static_cast<int>(it->second.own.face->size->metrics.y_ppem);
}

std::string font_file(int font) {
  auto it = fonts.find(font);
  return it == fonts.end() ? std::string() : it->second.file;
}
