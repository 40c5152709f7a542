// The greeting-word sprites and draw_text on the headless platform, with the system's real fonts:
// every visible pixel carries the word's colour and the rasteriser's coverage as alpha, the rest is
// (0, 0, 0, 0), text too large is cut at the sprite's edges, and a missing family still draws.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "assets/card_layout.h"
#include "assets/text_sprite.h"
#include "runtime/draw.h"
#include "runtime/font.h"
#include "tests/assets/sprite_pixels.h"
#include "tests/runtime/headless_screen.h"

namespace {

int coverage_at(const TextCoverage& line, int x, int y) {
  if (x < 0 || y < 0 || x >= line.width || y >= line.height) return 0;
  return line.coverage[static_cast<std::size_t>(y * line.width + x)];
}

// The leftmost column with any alpha, or -1.
int first_ink_column(int sprite) {
  const Sprite* s = sprite_find(sprite);
  for (int x = 0; x < s->width; ++x)
    for (int y = 0; y < s->height; ++y)
      if (pixel_of(sprite, x, y)[3] != 0) return x;
  return -1;
}

bool column_has_ink(int sprite, int x) {
  for (int y = 0; y < sprite_find(sprite)->height; ++y)
    if (pixel_of(sprite, x, y)[3] != 0) return true;
  return false;
}

bool row_has_ink(int sprite, int y) {
  for (int x = 0; x < sprite_find(sprite)->width; ++x)
    if (pixel_of(sprite, x, y)[3] != 0) return true;
  return false;
}

// The advance of a blank as FreeType gives it for `file` at `em` pixels, by itself.
int freetype_blank_advance(const std::string& file, int em) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  int advance = -1;
  if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, file.c_str(), 0, &face) == 0 &&
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0 && FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) {
    advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  if (face != nullptr) FT_Done_Face(face);
  if (lib != nullptr) FT_Done_FreeType(lib);
  return advance;
}

struct Word {
  int sprite;
  const char* text;
  int width;
  int height;
  Pixel colour;  // alpha 255
};
const Word happy{sprite_odd_word, " Happy", odd_word_width, word_height, {255, 0, 0, 255}};
const Word holidays{sprite_even_word, "Holidays !!!", even_word_width, word_height, {0, 255, 0, 255}};

class TextSprite : public testing::Test {
 protected:
  void TearDown() override {
    draw_end();
    font_release_all();
  }
  void make(const Word& w) {
    make_text_sprite(w.sprite, w.text, w.width, w.height, make_rgba(w.colour[0], w.colour[1], w.colour[2], 255));
  }
  HeadlessScreen screen{1366, 768};
};

// Every pixel of the word's sprite against the line's coverage: alpha = floor(3c / 3) = c in the
// word's pure colour where a glyph covers it, (0, 0, 0, 0) everywhere else, the line cut at the
// sprite's edges. Returns the number of visible pixels.
int expect_word(const Word& w) {
  SCOPED_TRACE(w.text);
  const Sprite* s = sprite_find(w.sprite);
  EXPECT_NE(s, nullptr);
  if (s == nullptr) return 0;
  EXPECT_EQ(s->width, w.width);
  EXPECT_EQ(s->height, w.height);
  EXPECT_FALSE(s->has_key);
  TextCoverage line;
  EXPECT_TRUE(font_rasterise(0, w.text, line));
  int visible = 0;
  int wrong = 0;
  for (int y = 0; y < w.height; ++y) {
    for (int x = 0; x < w.width; ++x) {
      const int c = coverage_at(line, x, y);
      const Pixel expected = c == 0 ? Pixel{0, 0, 0, 0}
                                    : Pixel{w.colour[0], w.colour[1], w.colour[2], static_cast<std::uint8_t>(c)};
      const Pixel got = pixel_of(w.sprite, x, y);
      if (got[3] != 0) ++visible;
      if (got != expected && ++wrong <= 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") coverage " << c << ": expected " << show(expected)
                      << ", got " << show(got);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  return visible;
}

TEST_F(TextSprite, WordsAreTheirColourWithCoverageAsAlphaOnTransparentAtEveryDpi) {
  for (const double dpi : {96.0, 120.0, 144.0}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    screen.side.dpi = dpi;
    ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
    make(happy);
    make(holidays);
    EXPECT_GT(expect_word(happy), 500);
    EXPECT_GT(expect_word(holidays), 500);
  }
}

TEST_F(TextSprite, TextLargerThanTheSpriteIsCutAtTheRightAndBottomEdges) {
  screen.side.dpi = 144;
  ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
  TextCoverage line;
  ASSERT_TRUE(font_rasterise(0, holidays.text, line));
  ASSERT_GT(line.width, holidays.width);
  ASSERT_GT(line.height, holidays.height);
  make(holidays);
  // The sprite holds the top-left part of the full-size line (checked pixel by pixel), so the ink
  // runs into the last column and the last row instead of being wrapped or shrunk.
  expect_word(holidays);
  EXPECT_TRUE(column_has_ink(holidays.sprite, holidays.width - 1));
  EXPECT_TRUE(row_has_ink(holidays.sprite, holidays.height - 1));
}

TEST_F(TextSprite, HolidaysIsWiderThanItsSpriteAlreadyAt96Dpi) {
  ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
  TextCoverage line;
  ASSERT_TRUE(font_rasterise(0, holidays.text, line));
  EXPECT_GT(line.width, holidays.width) << "font " << font_file(0);
  int last_ink = -1;
  for (int x = 0; x < line.width; ++x)
    for (int y = 0; y < line.height; ++y)
      if (coverage_at(line, x, y) != 0) last_ink = x;
  EXPECT_GE(last_ink, holidays.width) << "the last '!' is cut off";
  make(holidays);
  expect_word(holidays);
}

TEST_F(TextSprite, TheLeadingBlankLeavesOneBlanksAdvanceEmpty) {
  for (const double dpi : {96.0, 144.0}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    screen.side.dpi = dpi;
    ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
    const int blank = freetype_blank_advance(font_file(0), font_em_pixels(0));
    ASSERT_GT(blank, 0);
    make(happy);
    make_text_sprite(7, "Happy", happy.width, happy.height, make_rgba(255, 0, 0, 255));
    EXPECT_GE(first_ink_column(happy.sprite), blank);
    EXPECT_EQ(first_ink_column(happy.sprite), blank + first_ink_column(7));
  }
}

// Columns (or rows) of a sprite holding a pixel of at least `alpha`.
std::vector<bool> inked(int sprite, bool columns, int alpha) {
  const Sprite* s = sprite_find(sprite);
  std::vector<bool> out(static_cast<std::size_t>(columns ? s->width : s->height), false);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x)
      if (pixel_of(sprite, x, y)[3] >= alpha) out[static_cast<std::size_t>(columns ? x : y)] = true;
  return out;
}

// On a screen of larger pixels (a page on a high-density screen, or a phone's smaller ones) the
// words are rasterised for the device into a sprite that many times larger, shown at the size
// and place they have at scale 1: every column and row the scale-1 sprite inks solidly has ink
// within the same stretch of the larger sprite, so nothing of the word is cut that is not cut at
// 96 dpi. The stretch has three screen pixels of slack each way: each glyph's advance is rounded to
// whole pixels at either em, which moves the later glyphs (by up to 2.7 screen pixels measured,
// at the "!!!" of "Holidays !!!").
TEST_F(TextSprite, AtAnyScaleTheWordsKeepTheirRoomAndPlaceAndHaveThatManyMorePixels) {
  for (const Word& w : {happy, holidays}) {
    screen.side.scale = 1.0;
    ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
    make(w);
    const std::vector<bool> columns = inked(w.sprite, true, 255);
    const std::vector<bool> rows = inked(w.sprite, false, 255);
    for (const double scale : {2.0, 3.0, 1.4625}) {
      SCOPED_TRACE(std::string(w.text) + " at scale " + std::to_string(scale));
      screen.side.scale = scale;
      ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
      make(w);
      const Sprite* s = sprite_find(w.sprite);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->width, static_cast<int>(std::ceil(w.width * scale)));
      EXPECT_EQ(s->height, static_cast<int>(std::ceil(w.height * scale)));
      screen.side.pending.draws.clear();
      sprite_draw_keyed(w.sprite, 100, 50);
      ASSERT_EQ(screen.side.pending.draws.size(), 1u);
      const platform::Quad q = screen.side.pending.draws.back();
      EXPECT_EQ(std::vector<int>({q.x, q.y, q.w, q.h}), std::vector<int>({100, 50, w.width, w.height}));
      ASSERT_EQ(screen.side.textures.at(w.sprite).width, s->width);
      for (const bool by_column : {true, false}) {
        const std::vector<bool>& wanted = by_column ? columns : rows;
        const std::vector<bool> got = inked(w.sprite, by_column, 128);
        int missing = 0;
        int first_missing = -1;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
          if (!wanted[i]) continue;
          const double slack = 3.0;
          const int from = std::max(0, static_cast<int>(std::floor((static_cast<double>(i) - slack) * scale)));
          const int to =
              std::min(static_cast<int>(got.size()), static_cast<int>(std::ceil((i + 1.0 + slack) * scale)));
          bool found = false;
          for (int j = from; j < to; ++j) found = found || got[static_cast<std::size_t>(j)];
          if (!found && missing++ == 0) first_missing = static_cast<int>(i);
        }
        EXPECT_EQ(missing, 0) << (by_column ? "columns" : "rows") << " without ink, the first " << first_missing;
      }
    }
  }
}

TEST_F(TextSprite, AMissingFamilyStillMakesBothWordsWithInk) {
  ASSERT_NE(font_load(0, "No Such Family", 50), 0);
  make(happy);
  make(holidays);
  EXPECT_GT(expect_word(happy), 500);
  EXPECT_GT(expect_word(holidays), 500);
}

TEST_F(TextSprite, WithoutAFontTheWordIsFullyTransparent) {
  make(happy);
  ASSERT_NE(sprite_find(happy.sprite), nullptr);
  EXPECT_EQ(first_ink_column(happy.sprite), -1);
  EXPECT_EQ(pixel_of(happy.sprite, 0, 0), (Pixel{0, 0, 0, 0}));
}

// draw_text beyond what the words use: an offset box clipped at the target's top-left, a front
// colour of partial alpha, an opaque back colour, and an empty text.
TEST_F(TextSprite, DrawTextPlacesTheCellTopAtYAndClipsToTheTarget) {
  ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
  TextCoverage line;
  ASSERT_TRUE(font_rasterise(0, "Hy", line));
  const Pixel blue{0, 0, 255, 255};
  struct Case {
    const char* name;
    int x, y;
    int front_alpha;
    std::uint32_t back;
    int full_alpha;  // the alpha of a fully covered pixel
  };
  const Case cases[] = {
      {"inside", 3, 2, 255, 0, 255},
      {"cut at the top-left", -6, -20, 255, 0, 255},
      {"half-transparent ink", 0, 0, 128, 0, 128},
      {"opaque back", 3, 2, 255, make_rgba(9, 8, 7, 255), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(sprite_create(9, 40, 50, sprite_mode_alpha), 1);
    ASSERT_EQ(sprite_begin_drawing(9), 1);
    draw_set_mode(draw_mode_all_channels);
    draw_box(0, 0, 40, 50, make_rgba(blue[0], blue[1], blue[2], blue[3]));
    draw_set_font(0);
    draw_text(c.x, c.y, "Hy", make_rgba(0, 255, 0, c.front_alpha), c.back);
    draw_end();
    int wrong = 0;
    int full = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int cov = coverage_at(line, x - c.x, y - c.y);
        const bool in_box = x >= c.x && y >= c.y && x < c.x + line.width && y < c.y + line.height;
        const Pixel got = pixel_of(9, x, y);
        bool ok;
        if (cov == 0) {
          ok = got == (in_box && (c.back >> 24) != 0 ? Pixel{9, 8, 7, 255} : blue);
        } else {
          ok = got[0] == 0 && got[1] == 255 && got[2] == 0;
          if (cov == 255) {
            ok = ok && got[3] == c.full_alpha;
            ++full;
          }
        }
        if (!ok && ++wrong <= 3) ADD_FAILURE() << "(" << x << ", " << y << ") coverage " << cov << ": " << show(got);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(full, 0);
  }
}

// A word holds no pixels once made, and a new device gets it set again exact, though the font under
// its number was loaded at another size since (as a card's second word in its own size does).
TEST_F(TextSprite, ANewDeviceGetsTheWordSetAsItWasAfterTheFontChanged) {
  ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
  make_text_sprite(sprite_odd_word, " Happy", odd_word_width, word_height, make_rgba(255, 0, 0, 255));
  const std::vector<std::uint8_t> made = screen.side.textures.at(sprite_odd_word).rgba;
  EXPECT_EQ(sprite_pixel_bytes_held(), 0u);
  ASSERT_NE(font_load(font_words, "Times", word_smallest_points), 0);
  screen.side.device = platform::DeviceState::restorable;
  ASSERT_EQ(screen_flip(), 1);
  ASSERT_EQ(screen.side.device_resets, 1);
  EXPECT_TRUE(screen.side.textures.at(sprite_odd_word).rgba == made);
}

TEST_F(TextSprite, EmptyTextDrawsNothing) {
  ASSERT_NE(font_load(font_words, "Times", word_font_points), 0);
  ASSERT_EQ(sprite_create(9, 8, 8, sprite_mode_alpha), 1);
  ASSERT_EQ(sprite_begin_drawing(9), 1);
  draw_set_font(0);
  draw_text(0, 0, "", make_rgba(0, 255, 0, 255), make_rgba(255, 255, 255, 255));
  draw_end();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel_of(9, x, y), (Pixel{0, 0, 0, 255}));
}

}  // namespace
