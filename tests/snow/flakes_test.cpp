// The snowflake field on the headless platform: every frame's quads as the runtime hands them to
// the platform, with a fixed or scripted random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "runtime/platform/headless_platform.h"
#include "runtime/random.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"
#include "snow/flakes.h"
#include "tests/runtime/headless_screen.h"

namespace {

using platform::Quad;

// A generator that repeats a fixed list of 32-bit words, and counts how many it gave.
struct Script {
  std::vector<std::uint32_t> words;
  std::size_t given = 0;
  std::uint32_t operator()() { return words[given++ % words.size()]; }
};

class SnowField : public testing::Test {
 protected:
  void TearDown() override { random_replace({}); }

  // A screen with the five 32 x 32 tiles, and a field seeded from `seed`.
  void open(int width, int height) {
    height_ = height;
    screen_ = std::make_unique<HeadlessScreen>(width, height);
    ASSERT_TRUE(screen_->opened);
    for (int tile = 0; tile < flake_tiles; ++tile) sprite_create(tile, 32, 32, sprite_mode_alpha);
  }
  void seed(std::uint64_t seed, int width) {
    random_seed(seed);
    seed_flakes(width);
  }
  // Every flake at the same spot well inside the screen, with the given speed.
  void place_all(double x, double y, double speed) {
    for (Flake& f : flakes) f = {x, y, speed};
  }
  // Every flake far off the left edge, so that only the flakes a test places are drawn.
  void hide_all() { place_all(-100000.0, 100.0, 0.0); }

  // Frames 1 to `last` as the frame loop runs them (clear, snow, present), keeping `first` to `last`.
  void run(int first, int last) {
    side().keep_from = first - 1;  // the first present holds frame 1
    side().keep_to = last - 1;
    for (int f = 1; f <= last; ++f) {
      screen_clear(0);
      move_and_draw_flakes(f, height_);
      screen_flip();
    }
  }
  const std::vector<Quad>& frame(int f) {
    const platform::RecordedFrame* p = side().presented_picture(f - 1);
    EXPECT_NE(p, nullptr) << "frame " << f << " was not kept";
    static const std::vector<Quad> none;
    return p != nullptr ? p->draws : none;
  }
  platform::HeadlessPlatform& side() { return screen_->side; }

  std::unique_ptr<HeadlessScreen> screen_;
  int height_ = 0;
};

TEST_F(SnowField, FirstFrameDrawsEveryFlakeAtSize16AndIntensity192) {
  open(1920, 1080);
  seed(20261215, 1920);
  place_all(500.0, 300.0, 0.0);
  for (int i = 0; i < flake_count; ++i) flakes[static_cast<std::size_t>(i)].speed = (i % 161) / 10.0;
  run(1, 1);
  const auto& quads = frame(1);
  ASSERT_EQ(quads.size(), 512u);
  for (int i = 0; i < flake_count; ++i) {
    SCOPED_TRACE(testing::Message() << "flake " << i);
    const Quad& q = quads[static_cast<std::size_t>(i)];
    const int size = i % 5 == 0 ? 16 : 32;
    EXPECT_EQ(q.texture, i % 5);
    EXPECT_EQ(q.w, size);
    EXPECT_EQ(q.h, size);
    EXPECT_EQ(q.intensity, 192);
    EXPECT_TRUE(q.keyed);
    EXPECT_EQ(q.y, 301);  // a fall of exactly one pixel
    EXPECT_EQ(flakes[static_cast<std::size_t>(i)].y, 301.0);
  }
  // Flake 0 turns by about 3.6 degrees clockwise; flake 510 is on tile 0, 511 on tile 1.
  EXPECT_NEAR(quads[0].angle, 3.6f, 0.001f);
  EXPECT_GT(quads[0].angle, 0.0f);
  EXPECT_EQ(quads[510].texture, 0);
  EXPECT_EQ(quads[511].texture, 1);
}

TEST_F(SnowField, SizePulsesBetween2And30WithTheFlakesSpeed) {
  struct Case {
    double speed;
    int frame;
    int size;
  };
  // Sizes 30 and 2 need a sine of at least 13.5 / 14: the frames where they start and stop.
  const Case cases[] = {{0.0, 65, 29},   {0.0, 66, 30},   {0.0, 91, 30},   {0.0, 92, 29},  {0.0, 222, 3},
                        {0.0, 223, 2},   {16.0, 169, 29}, {16.0, 170, 30}, {16.0, 239, 30}, {16.0, 240, 29}};
  open(1366, 768);
  hide_all();
  // Flakes 0 and 5 show their size on tile 0, flakes 1 and 6 only through their opacity; 240
  // frames of at most 30/16 pixels keep them on the screen.
  flakes[0] = {300.0, 0.0, 0.0};
  flakes[1] = {400.0, 0.0, 0.0};
  flakes[5] = {500.0, 0.0, 16.0};
  flakes[6] = {600.0, 0.0, 16.0};
  run(65, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", frame " << c.frame);
    const auto& quads = frame(c.frame);
    ASSERT_EQ(quads.size(), 4u);
    const std::size_t zoomed = c.speed == 0.0 ? 0 : 2;
    EXPECT_EQ(quads[zoomed].w, c.size);
    EXPECT_EQ(quads[zoomed].h, c.size);
    EXPECT_EQ(quads[zoomed].intensity, 4 * c.size + 128);
    EXPECT_EQ(quads[zoomed + 1].w, 32);
    EXPECT_EQ(quads[zoomed + 1].intensity, 4 * c.size + 128);
  }
}

TEST_F(SnowField, FallStepsAddUpToTheSizesInSixteenths) {
  open(1366, 768);
  hide_all();
  flakes[5] = {100.0, 0.0, 0.0};
  run(1, 100);
  // After each frame, y has grown by the size drawn in that frame over 16, exactly.
  double y = 0.0;
  for (int f = 1; f <= 100; ++f) {
    const auto& quads = frame(f);
    ASSERT_EQ(quads.size(), 1u);
    y += quads[0].w / 16.0;
    ASSERT_EQ(quads[0].y, static_cast<int>(std::nearbyint(y))) << "frame " << f;
  }
  EXPECT_EQ(flakes[5].y, y);
}

TEST_F(SnowField, PositionsRoundHalfwayToEven) {
  struct Case {
    double y_after_fall;
    int drawn_y;
  };
  const Case cases[] = {{10.5, 10}, {11.5, 12}, {-0.5, 0}, {-1.5, -2}, {12.25, 12}, {12.75, 13}};
  open(1366, 768);
  hide_all();
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    // Tiles 1 to 4 stay 32 x 32, so a box at y -2 still reaches into the screen; frame 1 falls 1.
    flakes[k * 5 + 1] = {100.0, cases[k].y_after_fall - 1.0, 0.0};
  }
  run(1, 1);
  const auto& quads = frame(1);
  ASSERT_EQ(quads.size(), std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(testing::Message() << "y " << cases[k].y_after_fall);
    EXPECT_EQ(quads[k].y, cases[k].drawn_y);
  }
}

TEST_F(SnowField, WrapsOnlyPastTheLastRowOnceAndLandsAboveTheTop) {
  open(1366, 768);
  // A 40-row tile 2, so that its box still reaches into the screen from y -33.
  sprite_create(2, 32, 40, sprite_mode_alpha);
  hide_all();
  flakes[1] = {100.0, 768 - 2.0, 0.0};             // falls to 767 exactly: the last row, stays
  flakes[2] = {100.0, 768 - 2.0 + 1 / 16.0, 0.0};  // falls to 767 + 1/16: wraps, once
  run(1, 1);
  EXPECT_EQ(flakes[1].y, 767.0);
  EXPECT_EQ(flakes[2].y, -32.9375);
  const auto& quads = frame(1);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].texture, 1);
  EXPECT_EQ(quads[0].y, 767);
  EXPECT_EQ(quads[1].texture, 2);
  EXPECT_EQ(quads[1].y, -33);
}

TEST_F(SnowField, EachFlakeTurnsOneFrameBehindItsNextNeighbour) {
  open(1920, 1080);
  seed(7, 1920);
  place_all(600.0, 0.0, 8.0);
  run(299, 300);
  const auto& before = frame(299);
  const auto& now = frame(300);
  ASSERT_EQ(before.size(), 512u);
  ASSERT_EQ(now.size(), 512u);
  for (std::size_t i = 0; i + 1 < 512; ++i) {
    ASSERT_EQ(now[i].angle, before[i + 1].angle) << "flake " << i;
  }
  // The angles swing through up to a full turn either way.
  float lowest = 0, highest = 0;
  for (const Quad& q : now) {
    lowest = std::min(lowest, q.angle);
    highest = std::max(highest, q.angle);
  }
  EXPECT_GE(lowest, -360.0f);
  EXPECT_LE(highest, 360.0f);
  EXPECT_LT(lowest, -300.0f);
  EXPECT_GT(highest, 300.0f);
}

TEST_F(SnowField, SwayCarriesAFlakeUpTo256PixelsEitherWay) {
  open(1920, 1080);
  hide_all();
  flakes[1] = {800.0, 0.0, 0.0};  // sway period about 503 frames at speed 0; falls at most 956 rows
  run(1, 510);
  int left = 800, right = 800;
  for (int f = 1; f <= 510; ++f) {
    ASSERT_EQ(frame(f).size(), 1u);
    left = std::min(left, frame(f)[0].x);
    right = std::max(right, frame(f)[0].x);
  }
  EXPECT_EQ(left, 800 - 256);
  EXPECT_EQ(right, 800 + 256);
  EXPECT_EQ(flakes[1].x, 800.0);
}

TEST_F(SnowField, SeedingTakesThreeDrawsPerFlakeAndSpansTheirWholeRange) {
  struct Case {
    const char* name;
    std::uint32_t word;
    double x, y, speed;
  };
  const Case cases[] = {{"lowest", 0u, -256.0, -256.0, 0.0}, {"highest", 0xFFFFFFFFu, 1366.0, 1366.0, 16.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script{{c.word}};
    random_replace(std::ref(script));
    seed_flakes(1366);
    EXPECT_EQ(script.given, 3u * 512u);
    for (const Flake& f : flakes) {
      ASSERT_EQ(f.x, c.x);
      ASSERT_EQ(f.y, c.y);
      ASSERT_EQ(f.speed, c.speed);
    }
  }
  // The three draws of a flake go to x, y and speed in that order.
  Script order{{0x40000000u, 0x80000000u, 0xC0000000u}};
  random_replace(std::ref(order));
  seed_flakes(1366);
  EXPECT_EQ(flakes[511].x, 1623 / 4 - 256);
  EXPECT_EQ(flakes[511].y, 1623 / 2 - 256);
  EXPECT_EQ(flakes[511].speed, 12.0);
}

TEST_F(SnowField, AFlakeSeededFarBelowComesBackOneWrapPerFrame) {
  // A 3840 x 1080 screen: the highest start y is 3840, 2760 rows below the bottom.
  open(3840, 1080);
  Script script{{0x40000000u, 0xFFFFFFFFu, 0u}};  // x 768, y 3840, speed 0 for every flake
  random_replace(std::ref(script));
  seed_flakes(3840);
  ASSERT_EQ(flakes[0].y, 3840.0);
  std::vector<double> ys;
  side().keep_from = 0;
  side().keep_to = 3;
  for (int f = 1; f <= 4; ++f) {
    screen_clear(0);
    move_and_draw_flakes(f, 1080);
    screen_flip();
    ys.push_back(flakes[0].y);
  }
  // Up by 1080 + 32 in each of frames 1 to 3, then falling again in frame 4.
  EXPECT_EQ(ys[0], 3840.0 + 1.0 - 1112.0);
  EXPECT_LT(ys[1], ys[0] - 1100.0);
  EXPECT_LT(ys[2], ys[1] - 1100.0);
  EXPECT_GT(ys[3], ys[2]);
  EXPECT_LT(ys[2], 1080.0);
  // Not drawn while the box lies below the screen; all 512 back in frame 3.
  EXPECT_TRUE(frame(1).empty());
  EXPECT_TRUE(frame(2).empty());
  ASSERT_EQ(frame(3).size(), 512u);
  EXPECT_EQ(frame(3)[0].y, static_cast<int>(std::nearbyint(ys[2])));
  for (const Flake& f : flakes) EXPECT_EQ(f.y, ys[3]);
}

TEST_F(SnowField, MissingTilesAreSkippedWhileTheirFlakesGoOnMoving) {
  open(1366, 768);
  sprite_free(2);
  place_all(100.0, 100.0, 0.0);
  run(1, 1);
  const auto& quads = frame(1);
  EXPECT_EQ(quads.size(), 512u - 102u);
  for (const Quad& q : quads) EXPECT_NE(q.texture, 2);
  EXPECT_EQ(flakes[2].y, 101.0);
}

}  // namespace
