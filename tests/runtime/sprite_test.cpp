// Sprite draws as the platform receives them (culling, zoom, rotation, intensity, opacity), when
// changed pixels reach the texture, and which sprites keep their pixels in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "headless_screen.h"
#include "runtime/memory.h"

namespace {

std::vector<std::uint8_t> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  std::vector<std::uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
  return px;
}

TEST(SpriteDraw, CullIgnoresRotationAndUsesDisplayedSize) {
  HeadlessScreen s(640, 480);
  ASSERT_TRUE(s.opened);
  ASSERT_TRUE(sprite_create(7, 32, 32, sprite_mode_alpha));
  struct Case {
    const char* name;
    int x, y, zoom;
    float angle;
    bool drawn;
  };
  const Case cases[] = {
      {"inside", 10, 10, 32, 0.0f, true},
      {"just off the left", -32, 100, 32, 0.0f, false},
      {"one column in on the left", -31, 100, 32, 0.0f, true},
      {"just off the right", 640, 100, 32, 0.0f, false},
      {"just off the bottom", 100, 480, 32, 0.0f, false},
      {"just off the top", 100, -32, 32, 0.0f, false},
      // Turned by 45 degrees a corner would reach 6 px into the screen; the box test ignores that.
      {"turned, box just off the left", -32, 100, 32, 45.0f, false},
      {"zoomed small, just off the left", -16, 100, 16, 0.0f, false},
      {"zoomed small, one column in", -15, 100, 16, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_set_zoom(7, c.zoom, c.zoom);
    sprite_set_rotation(7, c.angle, 0);
    s.side.pending.draws.clear();
    sprite_draw_keyed(7, c.x, c.y, 200);
    EXPECT_EQ(s.side.pending.draws.size(), c.drawn ? 1u : 0u);
  }
}

TEST(SpriteDraw, RecordsZoomRotationIntensityAndOpacity) {
  HeadlessScreen s;
  ASSERT_TRUE(sprite_create(3, 32, 32, sprite_mode_alpha));
  sprite_set_zoom(3, 18, 18);
  sprite_set_rotation(3, 90.0f, 0);
  sprite_set_rotation(3, -3.5f, 1);  // any mode but 0 adds
  sprite_draw_keyed(3, 5, 6, 136);
  sprite_draw(3, 7, 8);
  sprite_draw_keyed(3, 9, 10);
  sprite_draw_keyed(3, 9, 10, 999);
  ASSERT_EQ(s.side.pending.draws.size(), 4u);
  const auto& keyed = s.side.pending.draws[0];
  EXPECT_EQ(keyed.texture, 3);
  EXPECT_EQ(keyed.x, 5);
  EXPECT_EQ(keyed.y, 6);
  EXPECT_EQ(keyed.w, 18);
  EXPECT_EQ(keyed.h, 18);
  EXPECT_FLOAT_EQ(keyed.angle, 86.5f);
  EXPECT_EQ(keyed.intensity, 136);
  EXPECT_TRUE(keyed.keyed);
  const auto& opaque = s.side.pending.draws[1];
  EXPECT_FALSE(opaque.keyed);
  EXPECT_EQ(opaque.intensity, 255);
  EXPECT_EQ(s.side.pending.draws[2].intensity, 255);  // three-argument form: full intensity
  EXPECT_EQ(s.side.pending.draws[3].intensity, 255);  // clamped
}

TEST(SpriteTable, EmptyNumbersDoNothingAndReuseReleasesTheOld) {
  HeadlessScreen s;
  sprite_draw(42, 0, 0);
  sprite_draw_keyed(42, 0, 0, 100);
  sprite_set_zoom(42, 5, 5);
  sprite_set_rotation(42, 5.0f, 0);
  sprite_set_color_key(42, 0);
  EXPECT_TRUE(s.side.pending.draws.empty());
  EXPECT_EQ(sprite_find(42), nullptr);

  ASSERT_TRUE(sprite_create(42, 4, 4, sprite_mode_alpha));
  sprite_set_zoom(42, 9, 9);
  ASSERT_TRUE(sprite_create(42, 2, 3, sprite_mode_alpha));
  const Sprite* sp = sprite_find(42);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->display_width, 2);  // the new sprite starts unzoomed
  EXPECT_EQ(s.side.textures.at(42).width, 2);
  EXPECT_EQ(s.side.textures.at(42).height, 3);
}

TEST(SpriteTable, CreatedSpriteIsOpaqueBlackAndNeedsAnOpenScreen) {
  {
    HeadlessScreen s;
    ASSERT_TRUE(sprite_create(1, 3, 2, sprite_mode_alpha));
    EXPECT_EQ(s.side.textures.at(1).rgba, solid(3, 2, 0, 0, 0, 255));
  }
  platform::HeadlessPlatform side;
  platform::install(&side);
  EXPECT_EQ(sprite_create(1, 3, 2, sprite_mode_alpha), 0);
  EXPECT_EQ(sprite_find(1), nullptr);
  platform::install(nullptr);
}

// A size whose pixels cannot be held at all takes the path of running out of memory: 0, and the
// number, which held a sprite, empty. The size is checked before the memory service is asked.
TEST(SpriteTable, ASizeTooLargeToHoldFailsAsMissingMemoryDoes) {
  HeadlessScreen s;
  ASSERT_TRUE(sprite_create(7, 2, 2, sprite_mode_alpha));
  std::vector<std::size_t> asked;
  memory_set_allocation_hook([&](const AllocationRequest& r) {
    asked.push_back(r.bytes);
    return true;
  });
  const int made = sprite_create(7, INT_MAX, INT_MAX, sprite_mode_alpha);
  memory_set_allocation_hook({});
  EXPECT_EQ(made, 0);
  EXPECT_EQ(sprite_find(7), nullptr);
  EXPECT_EQ(s.side.textures.count(7), 0u);
  EXPECT_TRUE(asked.empty()) << "asked for " << asked.front() << " bytes";
}

// Every way a sprite_create is refused leaves its number empty, whatever it held: no entry in the
// table, no texture on the device, nothing drawn under it.
TEST(SpriteTable, ARefusedCreateLeavesItsNumberEmpty) {
  struct Case {
    const char* name;
    int width, height;
    const char* refused_service;  // the memory service refuses this one's requests; null: none
  };
  const Case cases[] = {
      {"no memory for the pixels", 8, 8, "sprite"},
      {"no memory for the texture", 8, 8, "texture"},
      {"no width", 0, 8, nullptr},
      {"a negative height", 8, -1, nullptr},
      {"too large to hold", INT_MAX, INT_MAX, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen s;
    ASSERT_TRUE(sprite_create(7, 2, 2, sprite_mode_alpha));
    const char* refused = c.refused_service;
    memory_set_allocation_hook(
        [refused](const AllocationRequest& r) { return refused == nullptr || std::string(r.service) != refused; });
    const int made = sprite_create(7, c.width, c.height, sprite_mode_alpha);
    memory_set_allocation_hook({});
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(sprite_exists(7));
    EXPECT_EQ(sprite_find(7), nullptr);
    EXPECT_EQ(s.side.textures.count(7), 0u);
    s.side.pending.draws.clear();
    sprite_draw(7, 0, 0);
    EXPECT_TRUE(s.side.pending.draws.empty());
  }
}

TEST(SpriteColorKey, OnlyTheExactKeyColourTurnsTransparent) {
  HeadlessScreen s;
  // Pixels: black, (0,0,1), (1,1,1), white; alphas deliberately mixed.
  const std::vector<std::uint8_t> px = {0, 0, 0, 255, 0, 0, 1, 17, 1, 1, 1, 0, 255, 255, 255, 128};
  ASSERT_TRUE(sprite_create_from_pixels(9, 4, 1, px));
  sprite_set_color_key(9, 0xFF000000u);  // the alpha byte of the key plays no part
  const std::vector<std::uint8_t> want = {0, 0, 0, 0, 0, 0, 1, 255, 1, 1, 1, 255, 255, 255, 255, 255};
  EXPECT_EQ(std::vector<std::uint8_t>(sprite_find(9)->pixels, sprite_find(9)->pixels + want.size()), want);
  // The device holds the keyed pixels at once, before the sprite is drawn.
  EXPECT_EQ(s.side.textures.at(9).rgba, want);
  EXPECT_TRUE(s.side.pending.draws.empty());
  EXPECT_TRUE(sprite_find(9)->has_key);
}

// Pixels drawn into a sprite reach its texture when they change, not at its next draw: a sprite
// that is read back, or drawn after a device took other textures, shows them though it was never
// drawn; a second change before any draw replaces the first.
TEST(SpritePixels, EachChangeReachesTheTextureBeforeAnyDraw) {
  HeadlessScreen s;
  ASSERT_TRUE(sprite_create(4, 2, 1, sprite_mode_alpha));
  const std::vector<std::vector<std::uint8_t>> changes = {{10, 20, 30, 40, 50, 60, 70, 80},
                                                          {1, 2, 3, 4, 5, 6, 7, 8}};
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE("change " + std::to_string(i + 1));
    std::copy(changes[i].begin(), changes[i].end(), sprite_find(4)->pixels);
    sprite_pixels_changed(4);
    EXPECT_EQ(s.side.textures.at(4).rgba, changes[i]);
  }
  EXPECT_TRUE(s.side.pending.draws.empty());
}

// A new device (the screen's reset) holds no textures until every sprite is given again.
void reset_device(HeadlessScreen& s) {
  s.side.device = platform::DeviceState::restorable;
  ASSERT_EQ(screen_flip(), 1);
  ASSERT_EQ(s.side.device_resets, 1);
}

// A sprite made by the runtime's own steps lets go of its pixels once the platform holds them and
// makes them again for a new device; one made from pixels given to it keeps them, and so does one
// whose pixels were handed out, which a caller may have changed.
TEST(SpritePixels, OnlyPixelsThatCannotBeMadeAgainAreKeptAndANewDeviceGetsEveryOneExact) {
  HeadlessScreen s;
  const std::vector<std::uint8_t> given = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(sprite_create(1, 3, 2, sprite_mode_alpha));
  ASSERT_TRUE(sprite_create(2, 2, 2, sprite_mode_alpha));
  sprite_set_color_key(2, 0);
  ASSERT_TRUE(sprite_create_from_pixels(3, 2, 1, given));
  ASSERT_TRUE(sprite_create(4, 2, 1, sprite_mode_alpha));
  sprite_find(4)->pixels[0] = 99;  // written through the handed-out pixels
  sprite_pixels_changed(4);
  EXPECT_EQ(sprite_pixel_bytes_held(), given.size() + 2 * 1 * 4) << "sprites 3 and 4 only";

  const auto before = s.side.textures;
  reset_device(s);
  ASSERT_EQ(s.side.textures.size(), before.size());
  for (const auto& [n, texture] : before) {
    SCOPED_TRACE(n);
    EXPECT_EQ(s.side.textures.at(n).rgba, texture.rgba);
  }
  EXPECT_EQ(s.side.textures.at(2).rgba, solid(2, 2, 0, 0, 0, 0));
  EXPECT_EQ(s.side.textures.at(4).rgba, (std::vector<std::uint8_t>{99, 0, 0, 255, 0, 0, 0, 255}));
  EXPECT_EQ(sprite_pixel_bytes_held(), given.size() + 2 * 1 * 4);
  // Handed out, a let-go sprite's pixels are made again, and kept from then on.
  EXPECT_EQ(std::vector<std::uint8_t>(sprite_find(1)->pixels, sprite_find(1)->pixels + 24), solid(3, 2, 0, 0, 0, 255));
  EXPECT_EQ(sprite_pixel_bytes_held(), given.size() + 2 * 1 * 4 + 3 * 2 * 4);
}

// Without memory to make its pixels again a sprite goes, where it runs out: at a reset the others
// are given all the same; for sprite_find, null and the number empty.
TEST(SpritePixels, NoMemoryToMakeThePixelsAgainFreesOnlyThatSprite) {
  HeadlessScreen s;
  ASSERT_TRUE(sprite_create(1, 2, 2, sprite_mode_alpha));
  ASSERT_TRUE(sprite_create(2, 2, 2, sprite_mode_alpha));
  ASSERT_TRUE(sprite_create(3, 2, 2, sprite_mode_alpha));
  memory_set_allocation_hook(
      [](const AllocationRequest& r) { return !(r.service == std::string("sprite") && r.object == 2); });
  reset_device(s);
  EXPECT_EQ(sprite_find(3)->width, 2);
  memory_set_allocation_hook([](const AllocationRequest& r) { return r.service != std::string("sprite"); });
  EXPECT_EQ(sprite_find(1), nullptr);
  memory_set_allocation_hook({});
  EXPECT_EQ(s.side.textures.count(1), 0u);
  EXPECT_EQ(s.side.textures.count(2), 0u);
  EXPECT_FALSE(sprite_exists(2));
  EXPECT_EQ(s.side.textures.at(3).rgba, solid(2, 2, 0, 0, 0, 255));
}

}  // namespace
