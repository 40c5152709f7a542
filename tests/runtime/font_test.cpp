// The font service on the headless platform: the em height follows the reported text dpi, as
// FreeType itself renders the file that fontconfig found, a missing family still gives a font, and
// a face offered in memory (the carried one, packed) draws as FreeType draws the file it came from.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/font.h"
#include "runtime/packer.h"
#include "runtime/platform/embedded_font.h"
#include "runtime/platform/headless_platform.h"
#include "tests/runtime/log_capture.h"

namespace {

class FontTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::install(&side);
    packer_init();
    packer_register_lzma();
  }
  void TearDown() override {
    font_release_all();
    packer_release();
    platform::install(nullptr);
  }
  platform::HeadlessPlatform side;
};

// Rows from the top of the first to the bottom of the last inked row.
int ink_rows(const TextCoverage& line) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < line.height; ++y) {
    const auto* row = line.coverage.data() + y * line.width;
    if (std::any_of(row, row + line.width, [](std::uint8_t c) { return c != 0; })) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

// A character as FreeType renders it by itself from `file` at `em` pixels: its coverage rows,
// and where it stands against the pen and the baseline.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = -1;
  std::vector<std::uint8_t> coverage;
};
Glyph freetype_glyph(const std::string& file, int em, char32_t character) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  Glyph g;
  if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, file.c_str(), 0, &face) == 0 &&
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0 &&
      FT_Get_Char_Index(face, character) != 0 && FT_Load_Char(face, character, FT_LOAD_RENDER) == 0) {
    const FT_Bitmap& b = face->glyph->bitmap;
    g = {face->glyph->bitmap_left, face->glyph->bitmap_top, static_cast<int>(b.width), static_cast<int>(b.rows), {}};
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = b.buffer + y * b.pitch;
      g.coverage.insert(g.coverage.end(), row, row + g.width);
    }
  }
  if (face != nullptr) FT_Done_Face(face);
  if (lib != nullptr) FT_Done_FreeType(lib);
  return g;
}

// Pixels of the glyph that differ from the line's coverage, the glyph standing on the line's
// baseline at the pen.
int differing_pixels(const TextCoverage& line, const Glyph& h) {
  int differ = 0;
  for (int y = 0; y < h.rows; ++y) {
    for (int x = 0; x < h.width; ++x) {
      const int lx = h.left + x;
      const int ly = line.baseline - h.top + y;
      if (lx < 0 || ly < 0 || lx >= line.width || ly >= line.height) continue;
      const auto at = static_cast<std::size_t>(ly * line.width + lx);
      if (line.coverage[at] != h.coverage[static_cast<std::size_t>(y * h.width + x)]) ++differ;
    }
  }
  return differ;
}

struct EmCase {
  double dpi;
  double scale;  // the platform's device pixels per screen pixel
  int em;        // round-half-up(round-half-up(50 x dpi / 72) x scale)
};

TEST_F(FontTest, FiftyPointsTakeTheEmHeightOfTheDesktopsTextDpiInDevicePixels) {
  const EmCase cases[] = {{96, 1, 67}, {120, 1, 83}, {144, 1, 100}, {72, 1, 50}, {96, 2, 134}, {96, 3, 201},
                          {96, 1.4625, 98}, {96, 1.95, 131}};
  int previous_rows = 0;
  for (const EmCase& c : cases) {
    SCOPED_TRACE("dpi " + std::to_string(c.dpi) + " at scale " + std::to_string(c.scale));
    side.dpi = c.dpi;
    side.scale = c.scale;
    ASSERT_NE(font_load(0, "Times", 50), 0);
    EXPECT_EQ(font_em_pixels(0), c.em);
    TextCoverage line;
    ASSERT_TRUE(font_rasterise(0, "H", line));
    const int rows = ink_rows(line);
    const Glyph h = freetype_glyph(font_file(0), c.em, U'H');
    ASSERT_GT(h.rows, 0) << "file " << font_file(0);
    EXPECT_EQ(rows, h.rows) << "file " << font_file(0);
    EXPECT_NE(rows, previous_rows);
    previous_rows = rows;
    // The line holds FreeType's own coverage, the glyph standing on the baseline at the pen.
    EXPECT_EQ(differing_pixels(line, h), 0);
  }
}

// The text is UTF-8: a character of two, three or four bytes is drawn as its one glyph.
TEST_F(FontTest, CharactersBeyondAsciiAreDrawnFromTheirUtf8Bytes) {
  ASSERT_NE(font_load(0, "Times", 50), 0);
  const struct {
    const char* utf8;
    char32_t character;
  } cases[] = {{"\xC3\xA9", 0xE9}, {"\xC3\x9F", 0xDF}, {"\xE2\x82\xAC", 0x20AC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.character));
    const Glyph g = freetype_glyph(font_file(0), font_em_pixels(0), c.character);
    ASSERT_GT(g.rows, 0) << "the font " << font_file(0) << " has no such glyph";
    TextCoverage line;
    ASSERT_TRUE(font_rasterise(0, c.utf8, line));
    EXPECT_TRUE(line.missing.empty());
    EXPECT_GT(ink_rows(line), 0);
    EXPECT_EQ(differing_pixels(line, g), 0);
  }
}

// What neither the font's face nor the symbol face has is listed once each, in order: a
// character without a glyph in either, and U+FFFD for a byte that is not UTF-8 (the Latin-1
// e-acute) when neither has a glyph for U+FFFD.
TEST_F(FontTest, CharactersNeitherFaceHasAreListed) {
  ASSERT_NE(font_load(0, "Times", 50), 0);
  platform::FontFace symbols;
  ASSERT_TRUE(side.font_find(platform::symbol_font_family, symbols));
  const auto lacks = [&](char32_t c) {
    return freetype_glyph(font_file(0), font_em_pixels(0), c).rows < 0 &&
           freetype_glyph(symbols.file, font_em_pixels(0), c).rows < 0;
  };
  ASSERT_TRUE(lacks(0x4E2D)) << "a face has the CJK letter";
  TextCoverage line;
  ASSERT_TRUE(font_rasterise(0, "Joy \xE4\xB8\xAD \xE4\xB8\xAD \xE2\x98\x83", line));
  EXPECT_EQ(line.missing, std::vector<char32_t>{0x4E2D});
  ASSERT_TRUE(font_rasterise(0, "Caf\xE9", line));
  EXPECT_EQ(line.missing, lacks(0xFFFD) ? std::vector<char32_t>{0xFFFD} : std::vector<char32_t>{});
  ASSERT_TRUE(font_rasterise(0, "Holidays !!!", line));
  EXPECT_TRUE(line.missing.empty());
}

// A character the font's face lacks (the star, heart, snowman and check mark are in neither
// Times) is drawn from the symbol face at the font's em height, as FreeType draws it from that
// face's file, standing on the line's baseline at the pen: from the system's faces, and from the
// carried ones in memory.
TEST_F(FontTest, ACharacterTheFaceLacksIsDrawnFromTheSymbolFace) {
  platform::FontFace system_symbols;
  ASSERT_TRUE(side.font_find(platform::symbol_font_family, system_symbols));
  ASSERT_EQ(system_symbols.family, platform::symbol_font_family);
  platform::FontFace carried, carried_symbols;
  platform::embedded_font_face(carried);
  platform::embedded_symbol_font_face(carried_symbols);
  const struct {
    const char* name;
    bool carried;
  } sides[] = {{"the system's faces", false}, {"the carried faces", true}};
  const struct {
    const char* utf8;
    char32_t character;
  } symbols[] = {{"\xE2\x98\x85", 0x2605}, {"\xE2\x9D\xA4", 0x2764}, {"\xE2\x98\x83", 0x2603}, {"\xE2\x9C\x93", 0x2713}};
  for (const auto& s : sides) {
    SCOPED_TRACE(s.name);
    if (s.carried) {
      side.font_face = carried;
      side.symbol_face = carried_symbols;
    }
    ASSERT_NE(font_load(0, "Times", 50), 0);
    const std::string own_file = s.carried ? EMBEDDED_FONT_FILE : font_file(0);
    for (const auto& c : symbols) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.character));
      ASSERT_LT(freetype_glyph(own_file, font_em_pixels(0), c.character).rows, 0) << own_file << " has it";
      const Glyph g = freetype_glyph(system_symbols.file, font_em_pixels(0), c.character);
      ASSERT_GT(g.rows, 0) << "the symbol face lacks it";
      TextCoverage line;
      ASSERT_TRUE(font_rasterise(0, c.utf8, line));
      EXPECT_TRUE(line.missing.empty());
      EXPECT_EQ(ink_rows(line), g.rows);
      EXPECT_EQ(differing_pixels(line, g), 0);
      TextCoverage measured;
      ASSERT_TRUE(font_measure(0, c.utf8, measured));
      EXPECT_EQ(measured.width, line.width);
      EXPECT_TRUE(measured.coverage.empty());
    }
  }
}

TEST_F(FontTest, TimesIsMatchedToASystemFontFile) {
  ASSERT_NE(font_load(0, "Times", 50), 0);
  EXPECT_FALSE(font_file(0).empty());
  TextCoverage line;
  ASSERT_TRUE(font_rasterise(0, "Holidays !!!", line));
  EXPECT_GT(line.width, 0);
  EXPECT_EQ(line.coverage.size(), static_cast<std::size_t>(line.width) * static_cast<std::size_t>(line.height));
  EXPECT_GT(line.baseline, 0);
  EXPECT_LT(line.baseline, line.height);
}

TEST_F(FontTest, AMissingFamilyIsReplacedNotRefused) {
  LogCapture log;
  ASSERT_NE(font_load(3, "No Such Family", 50), 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{"font: a substitute stands in"});
  EXPECT_FALSE(font_file(3).empty());
  TextCoverage line;
  ASSERT_TRUE(font_rasterise(3, "Happy", line));
  EXPECT_GT(ink_rows(line), 0);
}

TEST_F(FontTest, AnEmptyNumberRasterisesNothing) {
  TextCoverage line;
  EXPECT_FALSE(font_rasterise(7, "Happy", line));
  EXPECT_EQ(font_em_pixels(7), 0);
  ASSERT_NE(font_load(7, "Times", 50), 0);
  font_release_all();
  EXPECT_FALSE(font_rasterise(7, "Happy", line));
}

std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The faces a platform can offer in memory: the carried one, packed, and a font file's bytes.
struct MemoryFaceCase {
  const char* name;
  bool packed;
};

TEST_F(FontTest, AFaceInMemoryDrawsAsFreeTypeDrawsItsFile) {
  const MemoryFaceCase cases[] = {{"the carried face, packed", true}, {"the file's bytes", false}};
  for (const MemoryFaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FontFace face;
    if (c.packed) {
      platform::embedded_font_face(face);
      EXPECT_LT(face.bytes.size(), face.unpacked_size);
    } else {
      face.bytes = file_bytes(EMBEDDED_FONT_FILE);
      face.family = "Liberation Serif";
    }
    ASSERT_FALSE(face.bytes.empty());
    side.font_face = face;
    LogCapture log;
    ASSERT_NE(font_load(0, "Times", 50), 0);
    EXPECT_EQ(log.messages, std::vector<std::string>{"font: a substitute stands in"});
    EXPECT_EQ(font_em_pixels(0), 67);
    EXPECT_EQ(font_file(0), "");
    TextCoverage line;
    ASSERT_TRUE(font_rasterise(0, "H", line));
    const Glyph h = freetype_glyph(EMBEDDED_FONT_FILE, 67, U'H');
    ASSERT_GT(h.rows, 0);
    EXPECT_EQ(ink_rows(line), h.rows);
    EXPECT_EQ(differing_pixels(line, h), 0);
  }
}

TEST_F(FontTest, APackedFaceThatDoesNotUnpackGivesNoFont) {
  platform::FontFace face;
  platform::embedded_font_face(face);
  face.bytes.resize(face.bytes.size() / 2);  // the stream runs out half way
  side.font_face = face;
  LogCapture log;
  EXPECT_EQ(font_load(0, "Times", 50), 0);
  EXPECT_EQ(font_em_pixels(0), 0);
  EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), "font: the packed face would not unpack"),
            log.messages.end());
}

TEST(EmbeddedFont, CarriesTheOpenFontLicence) {
  const std::string_view text = platform::embedded_font_licence_text();
  EXPECT_NE(text.find("SIL OPEN FONT LICENSE Version 1.1"), std::string_view::npos);
  EXPECT_NE(text.find("Liberation"), std::string_view::npos);
}

TEST(EmbeddedFont, CarriesTheSymbolFacesLicence) {
  const std::string_view text = platform::embedded_symbol_font_licence_text();
  EXPECT_NE(text.find("Bitstream Vera"), std::string_view::npos);
  EXPECT_NE(text.find("DejaVu"), std::string_view::npos);
}

}  // namespace
