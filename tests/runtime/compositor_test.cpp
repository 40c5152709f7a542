// The compositor without a display: where a quad's texels land (upright, zoomed, turned, cut at
// the edges), how keyed pixels blend, and that composing only what changed gives, frame by frame,
// the picture composed whole, with every changed pixel inside a reported rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "runtime/platform/compositor.h"

namespace {

using platform::Compositor;
using platform::Quad;
using platform::Rect;

constexpr std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF, grey = 0x404040;

// RGBA bytes of opaque 0xRRGGBB pixels, with an optional alpha for all.
std::vector<std::uint8_t> rgba(const std::vector<std::uint32_t>& rgb, std::uint8_t alpha = 255) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t c : rgb) {
    out.push_back(static_cast<std::uint8_t>(c >> 16));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(alpha);
  }
  return out;
}

std::vector<std::uint32_t> frame_of(const Compositor& c) {
  return {c.pixels(), c.pixels() + static_cast<std::size_t>(c.width()) * static_cast<std::size_t>(c.height())};
}

std::string show(const std::vector<std::uint32_t>& px, int width) {
  std::string s;
  for (std::size_t i = 0; i < px.size(); ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%06X ", px[i]);
    s += b;
    if ((i + 1) % static_cast<std::size_t>(width) == 0) s += "\n";
  }
  return s;
}

// A 2 x 2 picture: red, green on top; blue, white below.
const std::vector<std::uint32_t> quarters = {red, green, blue, white};

struct Placement {
  const char* name;
  Quad quad;
  std::vector<std::uint32_t> expected;  // the 4 x 4 frame, cleared to grey
};

const std::uint32_t G = grey;
const Placement placements[] = {
    {"upright at its size", {1, 1, 1, 2, 2, 0.0f, 255, false},
     {G, G, G, G, G, red, green, G, G, blue, white, G, G, G, G, G}},
    {"zoomed to twice its size", {1, 0, 0, 4, 4, 0.0f, 255, false},
     {red, red, green, green, red, red, green, green, blue, blue, white, white, blue, blue, white, white}},
    {"stretched wide", {1, 0, 1, 4, 2, 0.0f, 255, false},
     {G, G, G, G, red, red, green, green, blue, blue, white, white, G, G, G, G}},
    // Clockwise on the screen (y downward): the top-left texel goes to the top right.
    {"turned a quarter clockwise", {1, 1, 1, 2, 2, 90.0f, 255, false},
     {G, G, G, G, G, blue, red, G, G, white, green, G, G, G, G, G}},
    {"turned a quarter back", {1, 1, 1, 2, 2, -90.0f, 255, false},
     {G, G, G, G, G, green, white, G, G, red, blue, G, G, G, G, G}},
    {"turned half round", {1, 1, 1, 2, 2, 180.0f, 255, false},
     {G, G, G, G, G, white, blue, G, G, green, red, G, G, G, G, G}},
    {"cut at the top-left corner", {1, -1, -1, 2, 2, 0.0f, 255, false},
     {white, G, G, G, G, G, G, G, G, G, G, G, G, G, G, G}},
    {"cut at the bottom-right corner", {1, 3, 3, 2, 2, 0.0f, 255, false},
     {G, G, G, G, G, G, G, G, G, G, G, G, G, G, G, red}},
    // Its upright box lies just off the screen: not drawn, although a turned corner would reach in.
    {"off the screen upright, turned", {1, 4, 1, 2, 2, 45.0f, 255, false},
     {G, G, G, G, G, G, G, G, G, G, G, G, G, G, G, G}},
    {"a picture that is not there", {7, 0, 0, 4, 4, 0.0f, 255, false},
     {G, G, G, G, G, G, G, G, G, G, G, G, G, G, G, G}},
    {"of no size", {1, 0, 0, 0, 4, 0.0f, 255, false},
     {G, G, G, G, G, G, G, G, G, G, G, G, G, G, G, G}},
};

TEST(Compositor, PlacesTexelsUnderEachPixelsCentre) {
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    Compositor c;
    c.resize(4, 4);
    ASSERT_TRUE(c.texture_set(1, 2, 2, rgba(quarters)));
    c.clear(0x40, 0x40, 0x40);
    c.draw(p.quad);
    c.compose();
    const auto got = frame_of(c);
    EXPECT_EQ(got, p.expected) << "got\n" << show(got, 4) << "expected\n" << show(p.expected, 4);
  }
}

// A turned quad paints every pixel whose centre lies inside its turned box and none whose centre
// lies outside (a twentieth of a pixel either side is left to rounding), at every angle: the box
// the compositor keeps for the quad must not cut off its corners.
TEST(Compositor, ATurnedQuadCoversThePixelsWhoseCentresItsBoxHolds) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{16, 16}, {32, 32}, {45, 45}, {21, 10}};
  constexpr int side = 80;
  constexpr double edge = 0.05;
  const std::vector<std::uint32_t> solid(8 * 8, white);
  for (const Size& size : sizes) {
    for (int step = 0; step < 97; ++step) {
      const float angle = static_cast<float>(step) * 3.73f - 180.0f;
      Compositor c;
      c.resize(side, side);
      ASSERT_TRUE(c.texture_set(1, 8, 8, rgba(solid)));
      const int x = 17 + step % 5, y = 19 + step % 3;
      c.clear(0, 0, 0);
      c.draw({1, x, y, size.w, size.h, angle, 255, false});
      c.compose();
      const double a = static_cast<double>(angle) * (std::numbers::pi / 180.0);
      const double cx = x + size.w / 2.0, cy = y + size.h / 2.0;
      for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
          const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
          const double u = dx * std::cos(a) + dy * std::sin(a) + size.w / 2.0;
          const double v = dy * std::cos(a) - dx * std::sin(a) + size.h / 2.0;
          const bool inside = u >= edge && v >= edge && u <= size.w - edge && v <= size.h - edge;
          const bool outside = u < -edge || v < -edge || u > size.w + edge || v > size.h + edge;
          const std::uint32_t got = c.pixels()[py * side + px];
          if (inside || outside) {
            ASSERT_EQ(got, inside ? white : 0u) << size.w << "x" << size.h << " at " << angle << ", pixel " << px << "," << py;
          }
        }
      }
    }
  }
}

struct Blend {
  const char* name;
  std::uint32_t source;
  std::uint8_t alpha;
  int intensity;
  bool keyed;
  std::uint32_t under;
  std::uint32_t expected;
};

const Blend blends[] = {
    {"opaque ignores alpha", 0x102030, 0, 0, false, 0xFFFFFF, 0x102030},
    {"keyed, alpha 0 leaves the screen", 0xFFFFFF, 0, 255, true, 0x123456, 0x123456},
    {"keyed, full alpha and intensity replace", 0x102030, 255, 255, true, 0xFFFFFF, 0x102030},
    {"keyed, intensity 0 leaves the screen", 0xFFFFFF, 255, 0, true, 0x123456, 0x123456},
    // 255 x 192 / 255 = 192 over black; 255 - 192 over white; over a colour each part rounded
    // apart: 100 x 192/255 = 75.3 to 75, 200 x 63/255 = 49.4 to 49.
    {"a flake's opacity over black", 0xFFFFFF, 255, 192, true, 0x000000, 0xC0C0C0},
    {"a flake's opacity, black over white", 0x000000, 255, 192, true, 0xFFFFFF, 0x3F3F3F},
    {"a flake's opacity over a colour", 0x646464, 255, 192, true, 0xC8C8C8, 0x7C7C7C},
    // alpha 128 x intensity 255: 128 over black; 200 over 100 at 128/255: 100.4 to 100 + 49.8 to 50.
    {"a word's smoothed edge", 0xFF00C8, 128, 255, true, 0x000064, 0x800096},
    // alpha 128 at intensity 136: opacity 68.3 to 68; black over white: 255 x 187/255.
    {"an edge at a faint flake's opacity", 0x000000, 128, 136, true, 0xFFFFFF, 0xBBBBBB},
    // 236 x 208 / 255 = 192.502, which an 8-bit blending unit (Mesa's) takes down to 192.
    {"just above a half", 0x000000, 255, 47, true, 0xEC0000, 0xC00000},
};

TEST(Compositor, BlendsKeyedPixelsByAlphaTimesIntensity) {
  for (const Blend& b : blends) {
    SCOPED_TRACE(b.name);
    Compositor c;
    c.resize(1, 1);
    ASSERT_TRUE(c.texture_set(1, 1, 1, rgba({b.source}, b.alpha)));
    c.clear(static_cast<std::uint8_t>(b.under >> 16), static_cast<std::uint8_t>(b.under >> 8),
            static_cast<std::uint8_t>(b.under));
    c.draw({1, 0, 0, 1, 1, 0.0f, b.intensity, b.keyed});
    c.compose();
    EXPECT_EQ(c.pixels()[0], b.expected) << std::hex << "got " << c.pixels()[0] << " expected " << b.expected;
  }
}

TEST(Compositor, RefusesPicturesWhoseBytesDoNotFit) {
  Compositor c;
  EXPECT_FALSE(c.texture_set(1, 2, 2, rgba({red, green, blue})));
  EXPECT_FALSE(c.texture_set(1, 0, 2, {}));
}

// A scene like the card's: an opaque picture on black, many keyed pictures that move, turn, zoom
// and fade, a word that changes now and then, and a banner over all.
struct Scene {
  static constexpr int width = 203;  // not a whole number of cells
  static constexpr int height = 157;
  std::mt19937 random{12345};
  struct Flake {
    double x, y, speed;
  };
  std::vector<Flake> flakes;
  int frame = 0;

  Scene() {
    std::uniform_real_distribution<double> across(-32, width), down(-32, height), speed(0.3, 2.5);
    for (int i = 0; i < 60; ++i) flakes.push_back({across(random), down(random), speed(random)});
  }

  static void pictures(Compositor& c) {
    std::vector<std::uint32_t> back(150 * 100);
    for (std::size_t i = 0; i < back.size(); ++i) back[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    ASSERT_TRUE(c.texture_set(10, 150, 100, rgba(back)));
    for (int t = 0; t < 3; ++t) {
      std::vector<std::uint8_t> flake(16 * 16 * 4);
      for (int i = 0; i < 16 * 16; ++i) {
        const bool on = ((i % 16) * (i / 16) + t) % 3 != 0;
        flake[static_cast<std::size_t>(i) * 4 + 0] = static_cast<std::uint8_t>(200 + t * 20);
        flake[static_cast<std::size_t>(i) * 4 + 1] = static_cast<std::uint8_t>(i);
        flake[static_cast<std::size_t>(i) * 4 + 2] = 255;
        flake[static_cast<std::size_t>(i) * 4 + 3] = on ? 255 : 0;
      }
      ASSERT_TRUE(c.texture_set(t, 16, 16, flake));
    }
    std::vector<std::uint8_t> word(40 * 12 * 4);
    for (std::size_t i = 0; i < word.size(); ++i) word[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(c.texture_set(20, 40, 12, word));
    ASSERT_TRUE(c.texture_set(21, 30, 12, word.size() > 0 ? std::vector<std::uint8_t>(word.begin(), word.begin() + 30 * 12 * 4)
                                                             : std::vector<std::uint8_t>{}));
  }

  void draw(Compositor& c) {
    ++frame;
    c.clear(0, 0, 0);
    c.draw({10, 26, 28, 150, 100, 0.0f, 255, false});
    for (std::size_t i = 0; i < flakes.size(); ++i) {
      Flake& f = flakes[i];
      f.y += f.speed;
      if (f.y > height) f.y -= height + 32;
      const int size = i % 5 == 0 ? 8 + (frame + static_cast<int>(i)) % 20 : 16;
      const auto angle = static_cast<float>(std::sin((static_cast<double>(i) + frame) / 10.0) * 360.0);
      c.draw({static_cast<int>(i % 3), static_cast<int>(f.x + std::sin(frame / 9.0) * 20), static_cast<int>(f.y),
              size, size, angle, 136 + static_cast<int>(i) % 112, true});
    }
    if ((frame / 7) % 2 == 0) {
      c.draw({20, 5, 120, 40, 12, 0.0f, 255, true});
    } else {
      c.draw({21, 150, 120, 30, 12, 0.0f, 255, true});
    }
    c.draw({20, 80, 140, 40, 12, 0.0f, 255, true});
  }
};

TEST(Compositor, ComposingWhatChangedGivesTheWholePictureFrameByFrame) {
  Compositor changed, whole;
  changed.resize(Scene::width, Scene::height);
  whole.resize(Scene::width, Scene::height);
  Scene::pictures(changed);
  Scene::pictures(whole);
  Scene a, b;
  std::vector<std::uint32_t> before;
  long long reported = 0;
  const long long frame_pixels = static_cast<long long>(Scene::width) * Scene::height;
  for (int f = 0; f < 200; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f + 1);
    a.draw(changed);
    b.draw(whole);
    const std::vector<Rect> rects = changed.compose();
    whole.redraw_all();
    whole.compose();
    const auto got = frame_of(changed);
    const auto expected = frame_of(whole);
    ASSERT_EQ(got, expected);
    // Every pixel that differs from the last picture lies in a reported rectangle, and the
    // rectangles lie on the frame without overlapping.
    std::vector<int> covered(static_cast<std::size_t>(frame_pixels), 0);
    for (const Rect& r : rects) {
      ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= Scene::width && r.y + r.h <= Scene::height)
          << r.x << "," << r.y << " " << r.w << "x" << r.h;
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<std::size_t>(y * Scene::width + x)];
      }
      reported += static_cast<long long>(r.w) * r.h;
    }
    for (std::size_t i = 0; i < covered.size(); ++i) {
      ASSERT_LE(covered[i], 1) << "pixel " << i % Scene::width << "," << i / Scene::width << " reported twice";
      if (!before.empty() && got[i] != before[i]) {
        ASSERT_EQ(covered[i], 1) << "pixel " << i % Scene::width << "," << i / Scene::width << " changed unreported";
      }
    }
    before = got;
  }
  // After the first, whole picture the rectangles follow the flakes: well under the whole frame.
  EXPECT_LT(reported, frame_pixels * 200 * 3 / 4);
}

// The pixel loops the processor offers draw the same pixels: every alpha at every intensity over
// varied colours, upright, and the moving scene's turned, zoomed and faded pictures frame by frame.
TEST(Compositor, EveryKernelDrawsThePixelsOfThePlainOne) {
  if (!Compositor::kernel_offered(Compositor::Kernel::avx2)) GTEST_SKIP() << "this processor has no AVX2";
  Compositor plain, fast;
  ASSERT_TRUE(plain.kernel_use(Compositor::Kernel::scalar));
  ASSERT_TRUE(fast.kernel_use(Compositor::Kernel::avx2));
  // 256 x 256: under each row a varied opaque picture, and over it a row whose alpha runs 0-255
  // across, drawn at the row's intensity; then, turned, the scene's pictures.
  std::vector<std::uint32_t> under(256 * 256);
  for (std::size_t i = 0; i < under.size(); ++i) under[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  std::vector<std::uint8_t> alphas;
  for (std::size_t i = 0; i < 256; ++i) {
    const auto rgb = static_cast<std::uint32_t>(i * 40503u + 977u);
    alphas.push_back(static_cast<std::uint8_t>(rgb >> 16));
    alphas.push_back(static_cast<std::uint8_t>(rgb >> 8));
    alphas.push_back(static_cast<std::uint8_t>(rgb));
    alphas.push_back(static_cast<std::uint8_t>(i));
  }
  for (Compositor* c : {&plain, &fast}) {
    c->resize(256, 256);
    ASSERT_TRUE(c->texture_set(1, 256, 256, rgba(under)));
    ASSERT_TRUE(c->texture_set(2, 256, 1, alphas));
    c->clear(0, 0, 0);
    c->draw({1, 0, 0, 256, 256, 0.0f, 255, false});
    for (int row = 0; row < 256; ++row) c->draw({2, 0, row, 256, 1, 0.0f, row, true});
    c->compose();
  }
  ASSERT_EQ(frame_of(plain), frame_of(fast));

  for (Compositor* c : {&plain, &fast}) {
    c->textures_clear();
    c->resize(Scene::width, Scene::height);
    Scene::pictures(*c);
  }
  Scene a, b;
  for (int f = 0; f < 120; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f + 1);
    a.draw(plain);
    b.draw(fast);
    plain.compose();
    fast.compose();
    ASSERT_EQ(frame_of(plain), frame_of(fast));
  }
}

TEST(Compositor, AFrameDrawnAgainReportsNothingAndANewPictureUnderItReportsAll) {
  Compositor c;
  c.resize(16, 16);
  ASSERT_TRUE(c.texture_set(1, 2, 2, rgba(quarters)));
  ASSERT_TRUE(c.texture_set(2, 2, 2, rgba(quarters)));
  const auto frame = [&c] {
    c.clear(0, 0, 0);
    c.draw({1, 0, 0, 16, 16, 0.0f, 255, false});
    c.draw({2, 3, 3, 2, 2, 30.0f, 255, true});
  };
  frame();
  ASSERT_EQ(c.compose().size(), 1u);  // the first picture: all of it
  frame();
  EXPECT_TRUE(c.compose().empty());
  EXPECT_TRUE(c.compose().empty());  // nothing drawn since
  // The picture under everything is given again with other pixels: the whole frame changes.
  ASSERT_TRUE(c.texture_set(1, 2, 2, rgba({white, white, white, white})));
  frame();
  const auto rects = c.compose();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].w * rects[0].h, 16 * 16);
  EXPECT_EQ(c.pixels()[15 * 16 + 15], white);
  // A keyed picture given again: only the cells under it.
  ASSERT_TRUE(c.texture_set(2, 2, 2, rgba({red, red, red, red})));
  frame();
  const auto small = c.compose();
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0].x, 0);
  EXPECT_EQ(small[0].y, 0);
  EXPECT_EQ(small[0].w, 8);
  EXPECT_EQ(small[0].h, 8);
  EXPECT_EQ(c.pixels()[4 * 16 + 4], red);
  // A display that lost what it showed (a new window surface): all of it again.
  c.redraw_all();
  frame();
  EXPECT_EQ(c.compose().size(), 1u);
}

TEST(Compositor, AResizedFrameIsComposedWhole) {
  Compositor c;
  c.resize(16, 16);
  ASSERT_TRUE(c.texture_set(1, 2, 2, rgba(quarters)));
  c.clear(0, 0, 0);
  c.draw({1, 14, 14, 2, 2, 0.0f, 255, false});
  c.compose();
  c.resize(24, 10);
  c.clear(0, 0, 0);
  c.draw({1, 22, 8, 2, 2, 0.0f, 255, false});
  const auto rects = c.compose();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].w, 24);
  EXPECT_EQ(rects[0].h, 10);
  EXPECT_EQ(c.pixels()[9 * 24 + 23], white);
  EXPECT_EQ(c.pixels()[0], 0u);
}

}  // namespace
