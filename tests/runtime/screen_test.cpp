// The screen service on the headless platform: desktop depths, opening, device loss and reset,
// activation.
#include <gtest/gtest.h>

#include "headless_screen.h"
#include "runtime/desktop.h"

namespace {

// One desktop mode and what must follow from it. The depth wanted is storage_bytes * 8, whatever
// format_bits says: 15-bit colour held in 2 bytes counts as 16, and 24-bit colour in 4 bytes as
// 32, while packed 24-bit pixels of 3 bytes stay 24 and are refused.
struct DepthCase {
  const char* name;
  int format_bits;
  int storage_bytes;
  int depth;
  bool opens;
};

TEST(Desktop, DepthIsStorageBitsAndOnly16Or32Open) {
  const DepthCase cases[] = {
      {"8-bit palette", 8, 1, 8, false},
      {"unknown format", 0, 0, 0, false},
      {"15-bit in 16", 15, 2, 16, true},
      {"16-bit", 16, 2, 16, true},
      {"24-bit colour in 32-bit pixels", 24, 4, 32, true},
      {"32-bit", 32, 4, 32, true},
      {"24-bit packed", 24, 3, 24, false},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HeadlessPlatform side;
    side.display_modes = {{1366, 768, c.format_bits, c.storage_bytes, 0}};
    platform::install(&side);
    // The desktop queries below answer from what this call found, so it has to come after the
    // install and before them.
    ASSERT_EQ(desktop_examine(), 1);
    EXPECT_EQ(desktop_depth(0), c.depth);
    sprite_init();
    // The measured depth goes straight back in as the depth asked for, so a row opens or fails on
    // the value checked just above.
    EXPECT_EQ(screen_open(desktop_width(0), desktop_height(0), desktop_depth(0), "t", 1) != 0, c.opens);
    EXPECT_EQ(side.screen_up, c.opens);
    // Opening hides the cursor; a refused open must leave it showing, with a reason in
    // screen_error.
    EXPECT_EQ(side.cursor_visible, !c.opens);
    EXPECT_EQ(screen_error().empty(), c.opens);
    screen_close();
    screen_window_destroy();
    desktop_release();
  }
  // The platforms were locals of the loop, so the installed pointer is cleared before another test
  // can reach it.
  platform::install(nullptr);
}

TEST(Desktop, PrimaryIsDesktopZeroAndUnknownNumbersGiveZero) {
  platform::HeadlessPlatform side;
  side.display_modes = {{1920, 1080, 24, 4, 60}, {1280, 1024, 16, 2, 75}};
  platform::install(&side);
  ASSERT_EQ(desktop_examine(), 2);
  EXPECT_EQ(desktop_width(0), 1920);
  EXPECT_EQ(desktop_height(1), 1024);
  EXPECT_EQ(desktop_depth(1), 16);
  // With two modes the valid numbers are 0 and 1: these are one below, the first one past the end,
  // and one far past it.
  for (int n : {-1, 2, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(desktop_width(n), 0);
    EXPECT_EQ(desktop_height(n), 0);
    EXPECT_EQ(desktop_depth(n), 0);
  }
  // Examining again replaces the earlier list: desktop 0, 1920 wide a moment ago, now gives 0.
  side.display_modes.clear();
  EXPECT_EQ(desktop_examine(), 0);
  EXPECT_EQ(desktop_width(0), 0);
  desktop_release();
  platform::install(nullptr);
}

TEST(Screen, TheScreensSizeIsTheRenderersOutputSize) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    platform::HeadlessPlatform side;
    // At scale 2 a window asked for as 1280 x 720 has 2560 x 1440 output pixels, and the screen
    // must report those.
    side.output_scale = scale;
    platform::install(&side);
    sprite_init();
    ASSERT_NE(screen_open(1280, 720, 32, "t", 1), 0);
    EXPECT_EQ(screen_width_now(), 1280 * scale);
    EXPECT_EQ(screen_height_now(), 720 * scale);
    screen_close();
    sprite_release();
    screen_window_destroy();
    platform::install(nullptr);
  }
}

// Opening again on an open screen, with the mode refused this time: the sprites made on the
// first are gone, and no new one can be made.
TEST(Screen, RefusedModeShowsTheCursorAgainAndFreesSprites) {
  HeadlessScreen s;
  ASSERT_TRUE(s.opened);
  ASSERT_EQ(sprite_create(1, 2, 2, sprite_mode_alpha), 1);
  // Set only after HeadlessScreen has opened its screen, so that the refusal meets the second open
  // alone.
  s.side.screen_refusal = "mode refused";
  EXPECT_EQ(screen_open(800, 600, 32, "t", 1), 0);
  EXPECT_EQ(screen_error(), "mode refused");
  EXPECT_TRUE(s.side.cursor_visible);
  EXPECT_EQ(screen_is_open(), 0);
  EXPECT_EQ(sprite_find(1), nullptr) << "the sprite outlived the screen";
  EXPECT_EQ(sprite_create(2, 2, 2, sprite_mode_alpha), 0);
}

TEST(Screen, DeviceResetGivesEverySpriteItsPixelsAgain) {
  HeadlessScreen s;
  const std::vector<std::uint8_t> a = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<std::uint8_t> b = {9, 10, 11, 0};
  // Numbers 0 and 1000 lie far apart, so the reset has to restore sprites by number and not just a
  // first few.
  ASSERT_TRUE(sprite_create_from_pixels(0, 2, 1, a));
  ASSERT_TRUE(sprite_create_from_pixels(1000, 1, 1, b));
  s.side.device = platform::DeviceState::restorable;
  // One flip does it all: it resets the device, uploads both sprites again and then presents.
  EXPECT_EQ(screen_flip(), 1);
  EXPECT_EQ(s.side.device_resets, 1);
  ASSERT_EQ(s.side.textures.size(), 2u);
  EXPECT_EQ(s.side.textures.at(0).rgba, a);
  EXPECT_EQ(s.side.textures.at(1000).rgba, b);
  EXPECT_EQ(s.side.present_count, 1);
  EXPECT_EQ(screen_is_active(), 1);
}

TEST(Screen, DeviceThatStaysLostIsWaitedFor32MsThenTheScreenGoesInactive) {
  HeadlessScreen s;
  s.side.device = platform::DeviceState::lost;
  const long long before = s.side.clock_us;
  EXPECT_EQ(screen_flip(), 0);
  // The headless clock counts microseconds, so the whole wait is exactly 32 ms and the test can
  // ask for equality.
  EXPECT_EQ(s.side.clock_us - before, 32000);
  EXPECT_EQ(s.side.present_count, 0);
  EXPECT_EQ(screen_is_active(), 0);
  // Inactive: the next flips present nothing and return at once.
  EXPECT_EQ(screen_flip(), 1);
  EXPECT_EQ(s.side.present_count, 0);
  // Regaining activation brings presentation back once the device can be restored.
  s.side.device = platform::DeviceState::restorable;
  // Only queued here: the flip below takes the event itself and presents in that same call.
  s.side.queued_events.push_back({true, true, false, false});
  EXPECT_EQ(screen_flip(), 1);
  EXPECT_EQ(s.side.present_count, 1);
}

TEST(Screen, DeviceLostBrieflyIsWaitedForAndPresents) {
  HeadlessScreen s;
  s.side.device = platform::DeviceState::lost;
  const long long start = s.side.clock_us;
  // The hook runs inside the flip's own waiting loop, the only place where the device can change
  // while screen_flip has control. It sees the clock with the sleep already added, so the fifth 1
  // ms wait reaches 5000 and ends the loss, well within the 32 ms limit.
  s.side.on_call = [start](platform::HeadlessPlatform& side, const std::string& call) {
    if (call == "sleep" && side.clock_us - start >= 5000) side.device = platform::DeviceState::usable;
  };
  EXPECT_EQ(screen_flip(), 1);
  // The division is in integers: 5000 + 16666 = 21666 microseconds.
  EXPECT_EQ(s.side.clock_us - start, 5000 + 1000000 / 60);  // five 1 ms waits, then one refresh
  EXPECT_EQ(s.side.present_count, 1);
  EXPECT_EQ(screen_is_active(), 1);
}

TEST(Screen, FailedResetMakesTheScreenInactive) {
  HeadlessScreen s;
  s.side.device = platform::DeviceState::restorable;
  // The device offers a reset, but the reset itself fails: the flip reports 0 and must not present
  // on a device that was not restored.
  s.side.reset_succeeds = false;
  EXPECT_EQ(screen_flip(), 0);
  EXPECT_EQ(screen_is_active(), 0);
  EXPECT_EQ(s.side.present_count, 0);
}

}  // namespace
