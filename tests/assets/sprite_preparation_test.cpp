// Sprite preparation on the headless platform, from a sheet and a banner made in the test
// (card_fixture.h: every tile has its own colour band, with exact black and near-black pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/sprite_preparation.h"
#include "runtime/image.h"
#include "tests/assets/area_fixture.h"
#include "tests/assets/card_fixture.h"
#include "tests/runtime/headless_screen.h"

namespace {

// Checks how embedded PNG pictures become keyed sprites, kept images and the window icon.
// EmbeddedPictures lays the three files out in one area with their offsets and lengths; a test may
// damage those figures, then runs the preparation and reads the results back from the sprite and
// image tables or from what the headless screen recorded. Expected pixels come from the colour
// functions the card fixture provides. Pixels are mostly compared as text from show, so a failure
// prints both colours.
struct Rgba {
  Rgb colour;
  int alpha;
  bool operator==(const Rgba&) const = default;
};

std::string show(const Rgba& p) {
  return "(" + std::to_string(p.colour.r) + ", " + std::to_string(p.colour.g) + ", " + std::to_string(p.colour.b) + ", " +
         std::to_string(p.alpha) + ")";
}

// Pixels are stored row by row, four bytes each in the order R, G, B, A. The sprite must exist and
// the point lie inside it, since neither is checked here.
Rgba sprite_pixel(int sprite, int x, int y) {
  const Sprite* s = sprite_find(sprite);
  const std::uint8_t* p = s->pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(s->width) + static_cast<std::size_t>(x)) * 4;
  return {{p[0], p[1], p[2]}, p[3]};
}

// A data area holding some leading bytes (standing for the blocks), then the three PNG files.
struct EmbeddedPictures {
  // The offsets follow the order concatenate writes: the sheet at 10, the banner at 10 plus the
  // sheet's length, the icon after both. With a sheet of 300 bytes and a banner of 200 they are
  // 10, 310 and 510.
  explicit EmbeddedPictures(std::vector<std::uint8_t> flakes, std::vector<std::uint8_t> banner,
                            std::vector<std::uint8_t> icon)
      : area(concatenate(flakes, banner, icon)) {
    data.area = area.span();
    data.flake_sheet = 10;
    data.flake_sheet_length = flakes.size();
    data.banner_image = data.flake_sheet + flakes.size();
    data.banner_length = banner.size();
    data.icon_image = data.banner_image + banner.size();
    data.icon_length = icon.size();
  }
  static std::vector<std::uint8_t> concatenate(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                               const std::vector<std::uint8_t>& c) {
    // The count of leading bytes must equal the flake_sheet offset set in the constructor. Being
    // non-zero, the sheet's offset also differs from the start of the area, which the wrong_offset
    // case relies on.
    std::vector<std::uint8_t> out(10, 0x55);
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), c.begin(), c.end());
    return out;
  }
  // Declared before `data` so that it is built first; the constructor body then takes data.area
  // from it.
  HeapArea area;
  CardData data;
};

EmbeddedPictures good_pictures() {
  const CardFiles files = good_card_files();
  return EmbeddedPictures(files.flakes.bytes, files.banner.bytes, files.icon.bytes);
}

class SpritePreparation : public ::testing::Test {
 protected:
  // Runs while `screen` still exists, as the fixture's members are destroyed only after TearDown,
  // and keeps images from one test out of the next.
  void TearDown() override { image_release_all(); }
  HeadlessScreen screen{1024, 768};
};

// Sprite `sprite` shows the picture `colour` from column `left`: same colours, exact black
// transparent, every other pixel opaque.
void expect_keyed_copy(int sprite, int width, int height, Rgb (*colour)(int, int), int left) {
  const Sprite* s = sprite_find(sprite);
  // A failed ASSERT leaves only this helper, not the test that called it, but it does stop the
  // reads below from using a missing sprite or a wrong size.
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->width, width);
  ASSERT_EQ(s->height, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(left + x, y);
      // Only the exact colour 0, 0, 0 gets alpha 0; 0, 0, 1 is expected to stay opaque.
      const Rgba expected{c, c == Rgb{0, 0, 0} ? 0 : 255};
      ASSERT_EQ(show(sprite_pixel(sprite, x, y)), show(expected)) << "sprite " << sprite << " pixel " << x << ", " << y;
    }
}

TEST_F(SpritePreparation, TileKIsTheSheetsColumnsFrom32K) {
  ASSERT_TRUE(screen.opened);
  const EmbeddedPictures pictures = good_pictures();
  prepare_flake_and_banner_sprites(pictures.data);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("tile " + std::to_string(k));
    // Tile 4 starts at sheet column 128 and ends at 159.
    expect_keyed_copy(k, 32, 32, sheet_colour, 32 * k);
  }
  // Spot checks against the band colours of card_fixture.h: tile 0 starts at column 0, tile 4
  // ends at column 159.
  EXPECT_EQ(show(sprite_pixel(0, 10, 5)), show({{40, 250, 85}, 255}));
  EXPECT_EQ(show(sprite_pixel(4, 31, 31)), show({{240, 90, 255}, 255}));
}

TEST_F(SpritePreparation, TheBannerIsSprite11) {
  const EmbeddedPictures pictures = good_pictures();
  prepare_flake_and_banner_sprites(pictures.data);
  expect_keyed_copy(sprite_banner, banner_width, banner_height, banner_colour, 0);
}

TEST_F(SpritePreparation, OnlyExactBlackIsTransparent) {
  const EmbeddedPictures pictures = good_pictures();
  prepare_flake_and_banner_sprites(pictures.data);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("tile " + std::to_string(k));
    EXPECT_EQ(show(sprite_pixel(k, 0, 0)), show({{0, 0, 0}, 0}));
    EXPECT_EQ(show(sprite_pixel(k, 31, 0)), show({{0, 0, 1}, 255}));
    EXPECT_EQ(show(sprite_pixel(k, 31, 1)), show({{1, 1, 1}, 255}));
  }
}

TEST_F(SpritePreparation, EveryAlphaIsZeroOr255AndTheDeviceHasThePixels) {
  const EmbeddedPictures pictures = good_pictures();
  prepare_flake_and_banner_sprites(pictures.data);
  for (int sprite : {0, 1, 2, 3, 4, sprite_banner}) {
    SCOPED_TRACE("sprite " + std::to_string(sprite));
    const Sprite* s = sprite_find(sprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mode, 8);
    // Copied before the draw, so the device's texture is compared with the pixels as the
    // preparation left them.
    const std::vector<std::uint8_t> pixels(s->pixels, s->pixels + s->width * s->height * 4);
    int transparent = 0, opaque = 0;
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
      ASSERT_TRUE(pixels[i] == 0 || pixels[i] == 255) << "alpha " << int{pixels[i]} << " at byte " << i;
      ++(pixels[i] == 0 ? transparent : opaque);
    }
    // Both kinds must occur, or a sprite that was wholly transparent or wholly opaque would pass
    // the loop above.
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    sprite_draw_keyed(sprite, 0, 0);  // the device takes the pixels at the sprite's next draw
    EXPECT_EQ(screen.side.textures[sprite].rgba, pixels);
  }
}

TEST_F(SpritePreparation, LeavesTheTileBannerAndScratchImages) {
  const EmbeddedPictures pictures = good_pictures();
  prepare_flake_and_banner_sprites(pictures.data);
  // Tile k is sprite k but image k + 1, so the tile images run from 1 to 5.
  for (int image = 1; image <= 5; ++image) {
    ASSERT_NE(image_find(image), nullptr) << "image " << image;
    EXPECT_EQ(image_find(image)->width, 32);
  }
  ASSERT_NE(image_find(100), nullptr);
  EXPECT_EQ(image_find(image_scratch)->width, banner_width) << "image 100 ends holding the banner picture";
  ASSERT_NE(image_find(101), nullptr);
  EXPECT_EQ(image_find(image_banner)->height, banner_height);
}

struct BrokenSheetCase {
  const char* name;
  void (*damage)(EmbeddedPictures&);
};

// Inherits the fixture, so each case gets its own screen and the same release of images.
class BrokenSheet : public SpritePreparation, public ::testing::WithParamInterface<BrokenSheetCase> {};

// A sheet that cannot be decoded leaves tiles that are black and fully transparent; the
// banner is made all the same.
TEST_P(BrokenSheet, LeavesTransparentTiles) {
  EmbeddedPictures pictures = good_pictures();
  // The damage changes only offsets and lengths in `data`; the bytes in the area stay whole.
  GetParam().damage(pictures);
  prepare_flake_and_banner_sprites(pictures.data);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("tile " + std::to_string(k));
    ASSERT_NE(sprite_find(k), nullptr);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(show(sprite_pixel(k, x, y)), show({{0, 0, 0}, 0}));
  }
  // The banner has its own offset and length, which none of the cases touch.
  expect_keyed_copy(sprite_banner, banner_width, banner_height, banner_colour, 0);
}

// The cases are a sheet missing its last 13 bytes, an empty one, a start beyond the area, a length
// that reaches past it, and a start on the filler bytes, where no PNG signature stands. With
// SIZE_MAX, offset plus length wraps round: 10 + SIZE_MAX is 9, so a bounds check that merely
// added the two would let it through.
INSTANTIATE_TEST_SUITE_P(, BrokenSheet,
    ::testing::Values(
        BrokenSheetCase{"cut_short", [](EmbeddedPictures& p) { p.data.flake_sheet_length -= 13; }},
        BrokenSheetCase{"no_length", [](EmbeddedPictures& p) { p.data.flake_sheet_length = 0; }},
        BrokenSheetCase{"offset_past_the_area", [](EmbeddedPictures& p) { p.data.flake_sheet = p.area.size() + 1; }},
        BrokenSheetCase{"length_past_the_area", [](EmbeddedPictures& p) { p.data.flake_sheet_length = SIZE_MAX; }},
        BrokenSheetCase{"wrong_offset", [](EmbeddedPictures& p) { p.data.flake_sheet = 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpritePreparation, TheWindowGetsTheIconOpaque) {
  const EmbeddedPictures pictures = good_pictures();
  set_window_icon(pictures.data);
  ASSERT_EQ(screen.side.icon.width, 32);
  ASSERT_EQ(screen.side.icon.height, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Four bytes per pixel in rows of 32: pixel (1, 2) starts at byte (2 * 32 + 1) * 4 = 260.
      const std::uint8_t* p = screen.side.icon.rgba.data() + (y * 32 + x) * 4;
      const Rgb c = icon_colour(x, y);
      // Alpha is 255 whatever the colour, so black is not keyed out here as it is in the sprites.
      ASSERT_EQ(show({{p[0], p[1], p[2]}, p[3]}), show({c, 255})) << "pixel " << x << ", " << y;
    }
}

TEST_F(SpritePreparation, AnIconThatDoesNotDecodeIsNotGiven) {
  EmbeddedPictures pictures = good_pictures();
  // Twenty bytes hold the PNG signature, the first chunk's length and type and the picture's
  // width, so the header itself is incomplete.
  pictures.data.icon_length = 20;
  set_window_icon(pictures.data);
  // The headless screen records calls by name; a count of 0 shows that the window was given no
  // icon at all, not even a blank one.
  EXPECT_EQ(std::count(screen.side.calls.begin(), screen.side.calls.end(), "window_set_icon"), 0);
}

}  // namespace
