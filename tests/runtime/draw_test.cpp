// Drawing on sprites, on the headless platform: the blend rule against hand-worked pixels, the
// all-channels mode, clipping, drawing with no target, and drawings done again for a new device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "runtime/draw.h"
#include "runtime/image.h"
#include "tests/assets/png_fixture.h"
#include "tests/assets/sprite_pixels.h"
#include "tests/runtime/headless_screen.h"

namespace {

// Checks drawing onto sprites by comparing the resulting bytes with expected pixels, on a screen
// that the fixture opens for each test. The usual path is to create a sprite, begin drawing on it,
// choose a mode, draw boxes or images, end the drawing and read pixels back. The mode has to be
// chosen after the begin, because a begin sets it back to 0. Blending and clipping run from tables
// of cases, and the last tests look at the device's own copy of the pixels, during a drawing and
// after a device reset.
std::vector<std::uint8_t> filled(int w, int h, Pixel p) {
  std::vector<std::uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), p.begin(), p.end());
  return px;
}

class DrawTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves the test body at once, perhaps between begin and end, so an open
  // drawing is closed here before the images go. The screen is a member, so it outlives this call.
  void TearDown() override {
    draw_end();
    image_release_all();
  }
  HeadlessScreen screen{64, 64};
};

struct BlendCase {
  const char* name;
  Pixel target;
  Pixel source;  // drawn with draw_box; the alpha byte is the source alpha
  // With target alpha T and source alpha a, the target colour weighs T x (255 - a) and the source
  // colour a x 255. A colour byte is the weighted mean of the two, the alpha is the sum of the
  // weights / 255, and both round down.
  Pixel result;  // worked out by hand from the blend rule
};

class BlendRule : public DrawTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendRule, CompositesTheSourceOverTheTarget) {
  const BlendCase& c = GetParam();
  ASSERT_TRUE(screen.opened);
  // Two pixels each way, so that (1, 1) lies outside the one-pixel box and can show that nothing
  // spills over.
  ASSERT_EQ(sprite_create_from_pixels(1, 2, 2, filled(2, 2, c.target)), 1);
  ASSERT_EQ(sprite_begin_drawing(1), 1);
  draw_set_mode(draw_mode_blend);
  draw_box(0, 0, 1, 1, make_rgba(c.source[0], c.source[1], c.source[2], c.source[3]));
  draw_end();
  EXPECT_EQ(show(pixel_of(1, 0, 0)), show(c.result)) << "source " << show(c.source) << " over " << show(c.target);
  EXPECT_EQ(show(pixel_of(1, 1, 1)), show(c.target)) << "outside the box";
}

// The lambda turns the name field into the test's name, so a new case needs a unique name of
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(, BlendRule,
    ::testing::Values(
        BlendCase{"transparent_source_changes_nothing", {10, 20, 30, 128}, {200, 100, 50, 0}, {10, 20, 30, 128}},
        BlendCase{"transparent_target_takes_the_source", {10, 20, 30, 0}, {200, 100, 50, 77}, {200, 100, 50, 77}},
        BlendCase{"opaque_source_replaces", {10, 20, 30, 128}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        // T 255, a 128: weights 255 x 127 = 32385 and 128 x 255 = 32640 of 65025; 255 x 32640 / 65025 = 128.
        BlendCase{"half_white_over_black", {0, 0, 0, 255}, {255, 255, 255, 128}, {128, 128, 128, 255}},
        // T 50, a 100: weights 7750 and 25500 of 33250. Red 1550000 / 33250 = 46.6, green
        // 6502500 / 33250 = 195.6, blue 2050000 / 33250 = 61.7, alpha 33250 / 255 = 130.4.
        BlendCase{"both_partial", {200, 0, 100, 50}, {0, 255, 50, 100}, {46, 195, 61, 130}},
        // T 1, a 1: weights 254 and 255 of 509; 64770 / 509 = 127.2, alpha 509 / 255 = 1.99.
        BlendCase{"faintest_over_faintest", {255, 255, 255, 1}, {0, 0, 0, 1}, {127, 127, 127, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, AnImageUnderBlendIsOpaqueWhateverTheTargetHeld) {
  // Red equals the column, so a shifted or repeated column would show in the comparison.
  ASSERT_EQ(image_load_memory(4, write_png({.width = 3, .height = 1, .colour = [](int x, int) {
                                              return Rgb{static_cast<std::uint8_t>(x), 9, 200};
                                            }})),
            1);
  // Opaque, fully transparent and partly transparent targets. An image pixel counts as alpha 255,
  // which gives the target the weight T x 0, so all three must end up the same.
  const Pixel targets[] = {{0, 0, 0, 255}, {50, 60, 70, 0}, {50, 60, 70, 99}};
  for (const Pixel& t : targets) {
    SCOPED_TRACE("target " + show(t));
    ASSERT_EQ(sprite_create_from_pixels(2, 3, 1, filled(3, 1, t)), 1);
    sprite_begin_drawing(2);
    draw_set_mode(draw_mode_blend);
    draw_image(4, 0, 0);
    draw_end();
    for (int x = 0; x < 3; ++x) EXPECT_EQ(show(pixel_of(2, x, 0)), show({static_cast<std::uint8_t>(x), 9, 200, 255}));
  }
}

TEST_F(DrawTest, AllChannelsWritesTheColourBytesUnchanged) {
  // The first colour tells the modes apart: blending alpha 0 would leave the opaque black, while
  // all-channels must leave 0, 0, 0, 0.
  const std::uint32_t colours[] = {make_rgba(0, 0, 0, 0), make_rgba(1, 2, 3, 4), make_rgba(255, 128, 7, 200)};
  for (std::uint32_t colour : colours) {
    SCOPED_TRACE(colour);
    ASSERT_EQ(sprite_create(3, 4, 4, sprite_mode_alpha), 1);  // opaque black
    sprite_begin_drawing(3);
    draw_set_mode(draw_mode_all_channels);
    draw_box(0, 0, 4, 4, colour);
    draw_end();
    // Red is the lowest byte of a colour and alpha the highest, so make_rgba(1, 2, 3, 4) is
    // 0x04030201 and must be stored as the bytes 1, 2, 3, 4.
    const Pixel expected = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                            static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(show(pixel_of(3, x, y)), show(expected));
  }
}

struct ClipCase {
  const char* name;
  int x, y, width, height;
  // A rectangle covers x up to but not including x + width, and likewise for y. At -2, -3 with
  // size 4 x 4 it spans columns -2 to 1 and rows -3 to 0, which leaves (0, 0) and (1, 0).
  std::vector<std::pair<int, int>> covered;  // the pixels of the 4 x 4 sprite that change
};

class Clipping : public DrawTest, public ::testing::WithParamInterface<ClipCase> {};

// A box and an image of the same rectangle cover the same sprite pixels, and nothing else.
TEST_P(Clipping, CoversOnlyThePixelsInsideTheSprite) {
  const ClipCase& c = GetParam();
  const Pixel white = {255, 255, 255, 255};
  // No image can have a size of 0 or less, or one near INT_MAX: those cases try the box alone.
  const bool image_possible = c.width > 0 && c.height > 0 && c.width <= 100 && c.height <= 100;
  for (const bool use_image : {false, true}) {
    if (use_image && !image_possible) continue;
    SCOPED_TRACE(use_image ? "draw_image" : "draw_box");
    // Made anew for each pass, so white left by the box cannot pass for pixels of the image.
    ASSERT_EQ(sprite_create(5, 4, 4, sprite_mode_alpha), 1);
    sprite_begin_drawing(5);
    draw_set_mode(draw_mode_blend);
    if (use_image) {
      ASSERT_EQ(image_load_memory(9, write_png({.width = c.width, .height = c.height, .colour = [](int, int) {
                                                  return Rgb{255, 255, 255};
                                                }})),
                1);
      draw_image(9, c.x, c.y);
    } else {
      draw_box(c.x, c.y, c.width, c.height, make_rgba(255, 255, 255, 255));
    }
    draw_end();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool covered = std::find(c.covered.begin(), c.covered.end(), std::pair{x, y}) != c.covered.end();
        // Compares both ways: a listed pixel that stayed black fails, and so does an unlisted one
        // that turned white.
        EXPECT_EQ(pixel_of(5, x, y) == white, covered) << "pixel " << x << ", " << y;
      }
  }
}

// The far cases guard the arithmetic at the ends of int. INT_MAX - 1 plus a width of 3 does not
// fit, nor does 0 - INT_MIN when the distance to the sprite's left edge is taken, whereas INT_MIN
// + INT_MAX is -1 and still ends left of the sprite.
INSTANTIATE_TEST_SUITE_P(, Clipping,
    ::testing::Values(ClipCase{"inside", 1, 1, 2, 1, {{1, 1}, {2, 1}}},
                      ClipCase{"over_the_top_left", -2, -3, 4, 4, {{0, 0}, {1, 0}}},
                      ClipCase{"over_the_bottom_right", 3, 2, 5, 5, {{3, 2}, {3, 3}}},
                      ClipCase{"around_the_sprite", -1, -1, 6, 6,
                               {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                {0, 2}, {1, 2}, {2, 2}, {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}},
                      ClipCase{"just_right_of_it", 4, 0, 2, 2, {}},
                      ClipCase{"just_above_it", 0, -2, 2, 2, {}},
                      ClipCase{"negative_size", 2, 2, -2, -2, {}},
                      ClipCase{"far_away", INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, {}},
                      ClipCase{"far_before", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
                      ClipCase{"image_far_right", INT_MAX - 1, 0, 3, 3, {}},
                      ClipCase{"image_far_left", INT_MIN, 0, 3, 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, NothingIsDrawnWithoutATarget) {
  ASSERT_EQ(sprite_create(6, 2, 2, sprite_mode_alpha), 1);
  // The image really exists, so if it leaves no mark the cause is the lack of a target and not an
  // empty number.
  ASSERT_EQ(image_load_memory(1, write_png({.width = 2, .height = 2, .colour = [](int, int) { return Rgb{9, 9, 9}; }})), 1);
  const Pixel black = {0, 0, 0, 255};

  draw_box(0, 0, 2, 2, make_rgba(255, 0, 0, 255));  // before any begin
  draw_image(1, 0, 0);
  EXPECT_EQ(show(pixel_of(6, 0, 0)), show(black));

  // A begin that fails returns 0 and must leave no target, so the mode and box that follow have
  // nowhere to go.
  EXPECT_EQ(sprite_begin_drawing(42), 0) << "no sprite 42";
  draw_set_mode(draw_mode_all_channels);
  draw_box(0, 0, 2, 2, make_rgba(255, 0, 0, 255));
  EXPECT_EQ(show(pixel_of(6, 0, 0)), show(black));

  ASSERT_EQ(sprite_begin_drawing(6), 1);
  draw_end();
  draw_box(0, 0, 2, 2, make_rgba(255, 0, 0, 255));  // after the end
  EXPECT_EQ(show(pixel_of(6, 1, 1)), show(black));

  ASSERT_EQ(sprite_begin_drawing(6), 1);
  // The box and the end that follow must cope with a target that no longer exists, and must not
  // bring sprite 6 back.
  sprite_free(6);  // the target goes away while drawing
  draw_box(0, 0, 2, 2, make_rgba(255, 0, 0, 255));
  draw_end();
  EXPECT_EQ(sprite_find(6), nullptr);
}

TEST_F(DrawTest, TheModeStartsAtZeroWithEveryBegin) {
  // Mode 0 keeps the target's alpha; all-channels would write the colour's alpha 0.
  ASSERT_EQ(sprite_create(7, 1, 1, sprite_mode_alpha), 1);
  sprite_begin_drawing(7);
  draw_set_mode(draw_mode_all_channels);
  draw_end();
  sprite_begin_drawing(7);
  // The three modes would give three results here: mode 0 gives 10, 20, 30, 255, all-channels
  // gives 10, 20, 30, 0, and blend leaves 0, 0, 0, 255.
  draw_box(0, 0, 1, 1, make_rgba(10, 20, 30, 0));
  draw_end();
  EXPECT_EQ(show(pixel_of(7, 0, 0)), show({10, 20, 30, 255}));
}

TEST_F(DrawTest, AnEmptyImageNumberDrawsNothing) {
  ASSERT_EQ(sprite_create(8, 2, 2, sprite_mode_alpha), 1);
  sprite_begin_drawing(8);
  draw_set_mode(draw_mode_blend);
  draw_image(55, 0, 0);
  draw_end();
  EXPECT_EQ(show(pixel_of(8, 0, 0)), show({0, 0, 0, 255}));
}

// The device takes the drawn pixels once, at the sprite's first draw after draw_end.
TEST_F(DrawTest, TheDeviceGetsTheNewPixelsAtTheNextDrawAfterTheEnd) {
  ASSERT_EQ(sprite_create(9, 2, 1, sprite_mode_alpha), 1);
  sprite_begin_drawing(9);
  draw_set_mode(draw_mode_all_channels);
  draw_box(1, 0, 1, 1, make_rgba(1, 2, 3, 4));
  // A draw in the middle of the drawing must still show the old opaque black, though the box has
  // already been drawn.
  sprite_draw(9, 0, 0);
  EXPECT_EQ(screen.side.textures[9].rgba, filled(2, 1, {0, 0, 0, 255})) << "not before draw_end";
  draw_end();
  sprite_draw(9, 0, 0);
  EXPECT_EQ(screen.side.textures[9].rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 1, 2, 3, 4}));
}

// A drawn sprite holds no pixels once drawing ends; a new device gets them made again by the same
// drawing, exact, though the picture drawn has gone from its number since and the mode changed.
struct Redrawn {
  const char* name;
  std::function<void()> draw;  // on sprite 5, 3 x 2, made opaque black, image 7 loaded
};

class RedrawnForANewDevice : public DrawTest, public ::testing::WithParamInterface<Redrawn> {};

TEST_P(RedrawnForANewDevice, GivesTheSamePixels) {
  // Black at the top-left, for the colour key to find.
  const auto colours = [](int x, int y) {
    // Four different pixels: black and 200, 0, 0 in the top row, 0, 0, 150 and 200, 0, 150 below,
    // so a misplaced image changes the result.
    return Rgb{static_cast<std::uint8_t>(x * 200), 0, static_cast<std::uint8_t>(y * 150)};
  };
  ASSERT_EQ(image_load_memory(7, write_png({.width = 2, .height = 2, .colour = colours})), 1);
  ASSERT_EQ(sprite_create(5, 3, 2, sprite_mode_alpha), 1);
  GetParam().draw();
  const std::vector<std::uint8_t> drawn = screen.side.textures.at(5).rgba;
  EXPECT_EQ(sprite_pixel_bytes_held(), 0u);
  // Number 7 first gets another picture and is then emptied, so making the pixels again by looking
  // up number 7 could not give the same result.
  ASSERT_EQ(image_load_memory(7, write_png({.width = 2, .height = 2})), 1);
  image_free(7);
  // The flip is what finds the device in this state and resets it, so the state has to be set
  // first.
  screen.side.device = platform::DeviceState::restorable;
  ASSERT_EQ(screen_flip(), 1);
  ASSERT_EQ(screen.side.device_resets, 1);
  EXPECT_EQ(screen.side.textures.at(5).rgba, drawn);
  EXPECT_EQ(sprite_pixel_bytes_held(), 0u);
  // Read back, the pixels are made again the same way.
  const Sprite* s = sprite_find(5);
  ASSERT_NE(s, nullptr);
  // Compares all 24 bytes, 3 x 2 pixels of 4 bytes each.
  EXPECT_EQ(std::vector<std::uint8_t>(s->pixels, s->pixels + drawn.size()), drawn);
}

INSTANTIATE_TEST_SUITE_P(
    , RedrawnForANewDevice,
    ::testing::Values(Redrawn{"nothing_drawn", [] {}},
                      Redrawn{"boxes_in_every_mode",
                              [] {
                                sprite_begin_drawing(5);
                                draw_set_mode(draw_mode_all_channels);
                                draw_box(0, 0, 2, 2, make_rgba(10, 20, 30, 40));
                                draw_set_mode(draw_mode_blend);
                                // Overlaps the first box at (1, 0) only, so the order of the boxes
                                // matters. There T is 40 and a is 128: weights 5080 and 32640 of
                                // 37720 give red 174 and alpha 147. At (2, 0), still opaque black,
                                // red is 100 and alpha 255.
                                draw_box(1, 0, 2, 1, make_rgba(200, 100, 0, 128));
                                draw_set_mode(0);
                                draw_box(2, 1, 1, 1, make_rgba(1, 2, 3, 4));
                                draw_end();
                              }},
                      Redrawn{"image_blended_then_keyed",
                              [] {
                                sprite_begin_drawing(5);
                                draw_set_mode(draw_mode_blend);
                                // Covers columns 1 and 2. Column 0 stays black and the image's own
                                // black pixel lands on (1, 0).
                                draw_image(7, 1, 0);
                                draw_end();
                                // Set after the drawing has ended, so the pixels made for a new
                                // device must reflect the key as well as the image.
                                sprite_set_color_key(5, 0);
                              }},
                      Redrawn{"in_two_drawings",
                              [] {
                                sprite_begin_drawing(5);
                                // Only the image's top-right pixel falls inside the sprite, at (0,
                                // 1). The second drawing touches just the top row, so repeating
                                // the last drawing alone would lose that pixel.
                                draw_image(7, -1, 1);
                                draw_end();
                                sprite_begin_drawing(5);
                                draw_set_mode(draw_mode_blend);
                                draw_box(0, 0, 3, 1, make_rgba(0, 0, 255, 77));
                                draw_end();
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
