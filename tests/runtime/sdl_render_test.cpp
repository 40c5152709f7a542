// The real side draws what a quad says: pixels read back under Xvfb, on a known background, from
// the compositor the side chooses there or from SDL's renderer (Mesa's software OpenGL) with
// SNOWCARD_RENDERER=gpu; and an X request the server refuses is said under the diagnostic channel
// and ends nothing. Run by CTest through xvfb-run, once each way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "runtime/platform/sdl_platform.h"
#include "tests/runtime/log_capture.h"

namespace {

using platform::Quad;

constexpr int screen_w = 320;
constexpr int screen_h = 240;
constexpr std::uint8_t background[3] = {40, 90, 150};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return &rgba[static_cast<std::size_t>((y * width + x) * 4)]; }
};

Picture make_picture(int w, int h, const std::function<void(int x, int y, std::uint8_t* px)>& paint) {
  Picture p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) paint(x, y, &p.rgba[static_cast<std::size_t>((y * w + x) * 4)]);
  }
  return p;
}

// Texture 1: every pixel its own colour, alpha running 0 to 255 (opaque draws ignore it).
const Picture varied = make_picture(16, 16, [](int x, int y, std::uint8_t* px) {
  px[0] = static_cast<std::uint8_t>(x * 16 + 5);
  px[1] = static_cast<std::uint8_t>(y * 16 + 7);
  px[2] = static_cast<std::uint8_t>(255 - x * 8);
  px[3] = static_cast<std::uint8_t>(x + y * 16);
});
// Texture 2: a keyed flake-like picture: exact black with alpha 0 on a checkerboard, colours
// with alpha 255 elsewhere.
const Picture keyed = make_picture(16, 16, [](int x, int y, std::uint8_t* px) {
  const bool hole = (x + y) % 2 == 0;
  px[0] = hole ? 0 : static_cast<std::uint8_t>(200 + x);
  px[1] = hole ? 0 : static_cast<std::uint8_t>(20 + y * 10);
  px[2] = hole ? 0 : 60;
  px[3] = hole ? 0 : 255;
});
// Texture 3: a 32 x 32 tile whose 2 x 2 blocks each have their own colour, so that a halved
// draw has one right colour per screen pixel whichever texel of the block it samples.
const Picture blocks = make_picture(32, 32, [](int x, int y, std::uint8_t* px) {
  px[0] = static_cast<std::uint8_t>((x / 2) * 16 + 3);
  px[1] = static_cast<std::uint8_t>((y / 2) * 16 + 3);
  px[2] = 90;
  px[3] = 255;
});
// Texture 4: a 32 x 32 tile with every texel its own colour, for the turns.
const Picture unique = make_picture(32, 32, [](int x, int y, std::uint8_t* px) {
  px[0] = static_cast<std::uint8_t>(x * 8 + 4);
  px[1] = static_cast<std::uint8_t>(y * 8 + 4);
  px[2] = static_cast<std::uint8_t>(255 - (x + y) * 2);
  px[3] = 255;
});
// Texture 5: an opaque neighbour in the same texture page, in a colour no other picture has.
const Picture neighbour = make_picture(32, 32, [](int, int, std::uint8_t* px) {
  px[0] = 255;
  px[1] = 0;
  px[2] = 255;
  px[3] = 255;
});

struct Rgb {
  int r, g, b;
};
Rgb background_rgb() { return {background[0], background[1], background[2]}; }
Rgb rgb(const std::uint8_t* px) { return {px[0], px[1], px[2]}; }
// Blends a sprite pixel over the background with a = alpha * intensity / 255 / 255.
Rgb blend(const std::uint8_t* px, int intensity) {
  const double a = px[3] / 255.0 * intensity / 255.0;
  const Rgb bg = background_rgb();
  auto mix = [a](int s, int d) { return static_cast<int>(std::lround(a * s + (1 - a) * d)); };
  return {mix(px[0], bg.r), mix(px[1], bg.g), mix(px[2], bg.b)};
}

struct Case {
  const char* name;
  Quad quad;
  // The colour wanted at offset (dx, dy) from the quad's top-left pixel, inside its box.
  std::function<Rgb(int dx, int dy)> inside;
  int tolerance;  // per channel
};

Quad quad(int texture, int x, int y, int w, int h, float angle, int intensity, bool keyed) {
  Quad q;
  q.texture = texture;
  q.x = x;
  q.y = y;
  q.w = w;
  q.h = h;
  q.angle = angle;
  q.intensity = intensity;
  q.keyed = keyed;
  return q;
}

const Case cases[] = {
    {"opaque replaces and ignores alpha", quad(1, 40, 30, 16, 16, 0, 255, false),
     [](int dx, int dy) { return rgb(varied.at(dx, dy)); }, 0},
    {"keyed leaves black untouched", quad(2, 60, 30, 16, 16, 0, 255, true),
     [](int dx, int dy) { return blend(keyed.at(dx, dy), 255); }, 0},
    {"intensity 128", quad(2, 80, 30, 16, 16, 0, 128, true),
     [](int dx, int dy) { return blend(keyed.at(dx, dy), 128); }, 1},
    {"32 x 32 zoomed to 16 x 16", quad(3, 101, 57, 16, 16, 0, 255, true),
     [](int dx, int dy) { return rgb(blocks.at(dx * 2, dy * 2)); }, 0},
    {"32 x 32 stretched to 64 x 48", quad(3, 150, 40, 64, 48, 0, 255, true),
     [](int dx, int dy) { return rgb(blocks.at(dx / 2, dy * 2 / 3)); }, 0},
    // Turned clockwise by 90 degrees: the source column x becomes the screen row, the source
    // row y the screen column from the right.
    {"turned 90 degrees", quad(4, 40, 120, 32, 32, 90.0f, 255, true),
     [](int dx, int dy) { return rgb(unique.at(dy, 31 - dx)); }, 0},
    {"turned 180 degrees", quad(4, 100, 120, 32, 32, 180.0f, 255, true),
     [](int dx, int dy) { return rgb(unique.at(31 - dx, 31 - dy)); }, 0},
    {"turned -90 degrees", quad(4, 160, 120, 32, 32, -90.0f, 255, true),
     [](int dx, int dy) { return rgb(unique.at(31 - dy, dx)); }, 0},
};

class SdlRender : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    side = std::make_unique<platform::SdlPlatform>();
    ASSERT_TRUE(side->window_create());
    ASSERT_EQ(side->screen_begin(screen_w, screen_h, "render test", false), "");
    // Uploaded one after the other, so the shelf packer puts them side by side in one page.
    for (const auto& [n, p] : {std::pair{1, &varied}, {2, &keyed}, {3, &blocks}, {5, &neighbour}, {4, &unique},
                               {6, &neighbour}}) {
      side->texture_set(n, p->width, p->height, p->rgba);
    }
  }
  static void TearDownTestSuite() { side.reset(); }

  static std::unique_ptr<platform::SdlPlatform> side;
};
std::unique_ptr<platform::SdlPlatform> SdlRender::side;

TEST_P(SdlRender, DrawsExactlyTheQuadsPixels) {
  const Case& c = GetParam();
  ASSERT_NE(side, nullptr);
  side->clear(background[0], background[1], background[2]);
  side->draw(c.quad);
  // The box and a margin of two pixels around it, where only the background may show.
  const int x0 = c.quad.x - 2, y0 = c.quad.y - 2, w = c.quad.w + 4, h = c.quad.h + 4;
  const std::vector<std::uint8_t> shot = side->read_pixels(x0, y0, w, h);
  ASSERT_EQ(shot.size(), static_cast<std::size_t>(w * h * 4));
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = x - 2, dy = y - 2;
      const bool in = dx >= 0 && dy >= 0 && dx < c.quad.w && dy < c.quad.h;
      const Rgb want = in ? c.inside(dx, dy) : background_rgb();
      const std::uint8_t* got = &shot[static_cast<std::size_t>((y * w + x) * 4)];
      const bool ok = std::abs(got[0] - want.r) <= c.tolerance && std::abs(got[1] - want.g) <= c.tolerance &&
                      std::abs(got[2] - want.b) <= c.tolerance;
      if (!ok && ++wrong <= 5) {
        ADD_FAILURE() << "at (" << dx << ", " << dy << ") from the quad's corner: got " << int{got[0]} << ","
                      << int{got[1]} << "," << int{got[2]} << ", want " << want.r << "," << want.g << "," << want.b;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels off in " << c.name;
  side->present();
}

// At an angle that puts the samples off the texel centres, filtering would show as colours in
// between: every pixel must be the background or one of the tile's own colours, and the turned
// tile keeps about its area.
TEST_F(SdlRender, TurnedOffTheRightAngleShowsOnlyTheTilesOwnColours) {
  ASSERT_NE(side, nullptr);
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < unique.rgba.size(); i += 4) {
    colours.insert(unique.rgba[i] | unique.rgba[i + 1] << 8 | unique.rgba[i + 2] << 16);
  }
  side->clear(background[0], background[1], background[2]);
  side->draw(quad(4, 200, 40, 32, 32, 30.0f, 255, true));
  const int x0 = 190, y0 = 30, w = 52, h = 52;  // the turned box reaches about 6 pixels out
  const std::vector<std::uint8_t> shot = side->read_pixels(x0, y0, w, h);
  ASSERT_EQ(shot.size(), static_cast<std::size_t>(w * h * 4));
  int tile_pixels = 0, foreign = 0;
  for (std::size_t i = 0; i < shot.size(); i += 4) {
    const std::uint32_t c = shot[i] | shot[i + 1] << 8 | shot[i + 2] << 16;
    if (colours.count(c) != 0) {
      ++tile_pixels;
    } else if (shot[i] != background[0] || shot[i + 1] != background[1] || shot[i + 2] != background[2]) {
      if (++foreign <= 5) {
        ADD_FAILURE() << "pixel (" << x0 + static_cast<int>(i / 4) % w << ", " << y0 + static_cast<int>(i / 4) / w
                      << ") is " << int{shot[i]} << "," << int{shot[i + 1]} << "," << int{shot[i + 2]};
      }
    }
  }
  EXPECT_EQ(foreign, 0);
  EXPECT_NEAR(tile_pixels, 32 * 32, 40);
  // The centre of the box shows the tile's centre.
  const std::vector<std::uint8_t> centre = side->read_pixels(216, 56, 1, 1);
  ASSERT_EQ(centre.size(), 4u);
  const std::uint8_t* near_centre[] = {unique.at(15, 15), unique.at(16, 15), unique.at(15, 16), unique.at(16, 16)};
  bool found = false;
  for (const std::uint8_t* px : near_centre) found |= px[0] == centre[0] && px[1] == centre[1] && px[2] == centre[2];
  EXPECT_TRUE(found) << int{centre[0]} << "," << int{centre[1]} << "," << int{centre[2]};
  side->present();
}

// A page is made at its first draw, at the size of what it holds then: the suite's six pictures
// with their 1-pixel borders on two shelves, 18 + 18 and 4 x 34 columns by 18 + 34 rows. A
// later picture goes on it where it fits inside, and on a page of its own making otherwise; a
// page whose pictures all went is gone. Every picture draws exactly, whichever page it is on.
TEST_F(SdlRender, APageIsMadeAtTheSizeOfWhatItHoldsAndLaterPicturesFitInsideOrGoElsewhere) {
  ASSERT_NE(side, nullptr);
  if (side->composing()) GTEST_SKIP() << "texture pages are the renderer's; the compositor keeps each picture whole";
  side->clear(background[0], background[1], background[2]);
  side->draw(quad(1, 10, 10, 16, 16, 0, 255, false));
  int w = 0, h = 0;
  side->page_size(1, w, h);
  EXPECT_EQ(w, 136);
  EXPECT_EQ(h, 52);
  const Picture small = make_picture(10, 10, [](int x, int y, std::uint8_t* px) {
    px[0] = static_cast<std::uint8_t>(x * 20 + 1);
    px[1] = static_cast<std::uint8_t>(y * 20 + 2);
    px[2] = 33;
    px[3] = 255;
  });
  const Picture wide = make_picture(200, 3, [](int x, int y, std::uint8_t* px) {
    px[0] = static_cast<std::uint8_t>(x);
    px[1] = static_cast<std::uint8_t>(y * 50 + 9);
    px[2] = 211;
    px[3] = 255;
  });
  ASSERT_TRUE(side->texture_set(7, small.width, small.height, small.rgba));
  ASSERT_TRUE(side->texture_set(8, wide.width, wide.height, wide.rgba));
  side->page_size(7, w, h);
  EXPECT_EQ(w, 136) << "room on the made page";
  EXPECT_EQ(h, 52);
  side->page_size(8, w, h);
  EXPECT_EQ(w, 0) << "a new page waits for its first draw";
  side->draw(quad(7, 40, 10, 10, 10, 0, 255, false));
  side->draw(quad(8, 60, 10, 200, 3, 0, 255, false));
  side->page_size(8, w, h);
  EXPECT_EQ(w, 202);
  EXPECT_EQ(h, 5);
  for (const auto& [picture, x0] : {std::pair{&varied, 10}, {&small, 40}, {&wide, 60}}) {
    SCOPED_TRACE(testing::Message() << picture->width << " x " << picture->height << " picture");
    const std::vector<std::uint8_t> shot = side->read_pixels(x0, 10, picture->width, picture->height);
    ASSERT_EQ(shot.size(), picture->rgba.size());
    int wrong = 0;
    for (std::size_t i = 0; i < shot.size(); i += 4) {
      wrong += shot[i] != picture->rgba[i] || shot[i + 1] != picture->rgba[i + 1] || shot[i + 2] != picture->rgba[i + 2];
    }
    EXPECT_EQ(wrong, 0);
  }
  side->texture_release(8);
  side->page_size(8, w, h);
  EXPECT_EQ(w, 0);
  side->texture_release(7);
  side->present();
}

// Only a rectangle on the screen is read; any other reads nothing, and allocates nothing for the
// size it names.
TEST_F(SdlRender, ReadingARectangleOffTheScreenGivesNothing) {
  ASSERT_NE(side, nullptr);
  struct Rect {
    int x, y, w, h;
  };
  const Rect off[] = {{0, 0, -1, 1},           {0, 0, 1, 0},        {0, 0, 1 << 30, 1 << 30},
                      {-1, 0, 4, 4},           {0, -1, 4, 4},       {screen_w - 3, 0, 4, 4},
                      {0, screen_h - 3, 4, 4}, {INT32_MAX, 0, 2, 2}};
  for (const Rect& r : off) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y << ", " << r.w << " x " << r.h);
    EXPECT_TRUE(side->read_pixels(r.x, r.y, r.w, r.h).empty());
  }
  EXPECT_EQ(side->read_pixels(screen_w - 4, screen_h - 4, 4, 4).size(), 64u) << "the corner is on the screen";
}

// A window icon larger than the X server takes in one request (2048 x 2048: 16 MB of property)
// is refused with BadLength; Xlib's own handler would print it and exit with 1. The card's says
// so on the diagnostic channel, and the screen goes on drawing.
TEST_F(SdlRender, AnXRequestTheServerRefusesIsSaidAndEndsNothing) {
  ASSERT_NE(side, nullptr);
  LogCapture log;
  const Picture huge = make_picture(2048, 2048, [](int, int, std::uint8_t* px) { px[3] = 255; });
  side->window_set_icon(huge.rgba, huge.width, huge.height);
  // The error comes back with the next round trip on SDL's own connection, through the side's
  // only window (the compositor's has no OpenGL context to find it by).
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; window == nullptr && id < 64; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  XSync(info.info.x11.display, False);
  EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), "x11: the X server refused a request"),
            log.messages.end());
  side->clear(background[0], background[1], background[2]);
  side->present();
  const std::vector<std::uint8_t> px = side->read_pixels(0, 0, 1, 1);
  ASSERT_EQ(px.size(), 4u);
  EXPECT_EQ(px[0], background[0]);
}

INSTANTIATE_TEST_SUITE_P(Quads, SdlRender, testing::ValuesIn(cases), [](const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
