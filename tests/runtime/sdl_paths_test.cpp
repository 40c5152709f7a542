// The SDL side's two ways of drawing, frame by frame under Xvfb: the same card-like scene drawn
// through SDL's renderer (Mesa's software OpenGL) and through the compositor, read back and
// compared; and the compositor's window surface taken again when the window's size changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/sdl_platform.h"

namespace {

using platform::Quad;

constexpr int screen_w = 400;
constexpr int screen_h = 300;
constexpr int frames = 40;
constexpr int flake_count = 120;

enum Picture { back = 1, word = 2, banner = 3, tile = 10 };

std::vector<std::uint8_t> paint(int w, int h, std::uint32_t (*at)(int x, int y)) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = at(x, y);  // 0xAARRGGBB
      out.insert(out.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
  }
  return out;
}

// A picture with every pixel its own colour; a word with smoothed edges (alpha in between); a
// banner opaque inside, transparent at its corners; flake tiles of black holes and opaque arms.
void pictures_give(platform::SdlPlatform& side) {
  ASSERT_TRUE(side.texture_set(back, 300, 200, paint(300, 200, [](int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x % 256) << 16 | static_cast<std::uint32_t>(y % 256) << 8 |
           static_cast<std::uint32_t>((x + y) % 256);
  })));
  ASSERT_TRUE(side.texture_set(word, 90, 24, paint(90, 24, [](int x, int y) {
    // Opaque along its middle row, fading towards its top and bottom.
    const auto fade = static_cast<std::uint32_t>(std::min(255, std::abs(12 - y) * 21 + (y == 12 ? 0 : x % 3 * 40)));
    return (255 - fade) << 24 | 0x20E040u;
  })));
  ASSERT_TRUE(side.texture_set(banner, 160, 30, paint(160, 30, [](int x, int y) {
    const bool corner = (x < 4 || x > 155) && (y < 4 || y > 25);
    return corner ? 0u : 0xFF000000u | static_cast<std::uint32_t>(150 + y) << 16 | static_cast<std::uint32_t>(x) << 8 | 40u;
  })));
  for (int t = 0; t < 5; ++t) {
    static int which;
    which = t;
    ASSERT_TRUE(side.texture_set(tile + t, 32, 32, paint(32, 32, [](int x, int y) {
      const int dx = x - 16, dy = y - 16;
      const bool arm = std::abs(dx) < 2 + which || std::abs(dy) < 2 || std::abs(dx - dy) < 2;
      return arm && dx * dx + dy * dy < 200 ? 0xFF000000u | (0xC0D0FFu + static_cast<std::uint32_t>(x * 2)) : 0u;
    })));
  }
}

// Frame f of the scene: the card's layers, its flakes falling, turning, every fifth zoomed.
std::vector<Quad> scene(int f) {
  std::vector<Quad> list;
  list.push_back({back, 50, 30, 300, 200, 0.0f, 255, false});
  for (int i = 0; i < flake_count; ++i) {
    const int size = static_cast<int>(std::lround(std::sin(f / (i % 7 * 5.0 + 50)) * 14 + 16));
    Quad q;
    q.texture = tile + i % 5;
    q.x = (i * 37) % (screen_w + 40) - 40 + static_cast<int>(std::lround(std::sin(f / (i % 9 * 10.0 + 80)) * 30));
    q.y = ((i * 53) % (screen_h + 40) - 40 + f * (1 + i % 3)) % (screen_h + 40);
    q.w = q.h = i % 5 == 0 ? size : 32;
    q.angle = static_cast<float>(std::sin((i + f) / 100.0) * 360.0);
    q.intensity = 4 * size + 128;
    q.keyed = true;
    list.push_back(q);
  }
  list.push_back({word, f / 10 % 2 ? 60 : 240, 200, 90, 24, 0.0f, 255, true});
  list.push_back({banner, 120, 268, 160, 30, 0.0f, 255, true});
  return list;
}

// Every frame of the scene as one way of drawing reads it back before presenting it.
std::vector<std::vector<std::uint8_t>> frames_drawn(const char* renderer, bool& composing) {
  setenv("SNOWCARD_RENDERER", renderer, 1);
  std::vector<std::vector<std::uint8_t>> out;
  auto side = std::make_unique<platform::SdlPlatform>();
  EXPECT_TRUE(side->window_create());
  EXPECT_EQ(side->screen_begin(screen_w, screen_h, "paths test", false), "");
  composing = side->composing();
  pictures_give(*side);
  for (int f = 1; f <= frames; ++f) {
    side->events_dispatch();
    side->clear(0, 0, 0);
    for (const Quad& q : scene(f)) side->draw(q);
    out.push_back(side->read_pixels(0, 0, screen_w, screen_h));
    side->present();
  }
  unsetenv("SNOWCARD_RENDERER");
  return out;
}

bool inside(const Quad& q, int x, int y, int margin) {
  return x >= q.x - margin && y >= q.y - margin && x < q.x + q.w + margin && y < q.y + q.h + margin;
}

TEST(SdlPaths, TheCompositorDrawsTheRenderersPictureFrameByFrame) {
  bool gpu_composing = true, cpu_composing = false;
  const auto gpu = frames_drawn("gpu", gpu_composing);
  const auto cpu = frames_drawn("cpu", cpu_composing);
  ASSERT_FALSE(gpu_composing);
  ASSERT_TRUE(cpu_composing);
  ASSERT_EQ(gpu.size(), cpu.size());
  for (int f = 1; f <= frames; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    const auto& a = gpu[static_cast<std::size_t>(f - 1)];
    const auto& b = cpu[static_cast<std::size_t>(f - 1)];
    ASSERT_EQ(a.size(), static_cast<std::size_t>(screen_w * screen_h * 4));
    ASSERT_EQ(b.size(), a.size());
    const std::vector<Quad> list = scene(f);
    const Quad& the_banner = list.back();
    const Quad& the_word = list[list.size() - 2];
    int differ = 0, outside_flakes = 0, in_word_or_banner = 0;
    for (int y = 0; y < screen_h; ++y) {
      for (int x = 0; x < screen_w; ++x) {
        const std::size_t i = static_cast<std::size_t>((y * screen_w + x) * 4);
        if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
        ++differ;
        // A turned flake reaches about a third beyond its box.
        bool flake = false;
        for (std::size_t k = 1; k + 2 < list.size() && !flake; ++k) flake = inside(list[k], x, y, list[k].w / 3 + 1);
        if (!flake && ++outside_flakes <= 3) {
          ADD_FAILURE() << "(" << x << ", " << y << ") differs outside every flake: renderer " << int{a[i]} << ","
                        << int{a[i + 1]} << "," << int{a[i + 2]} << ", compositor " << int{b[i]} << ","
                        << int{b[i + 1]} << "," << int{b[i + 2]};
        }
        // The word and the banner lie over the snow: their opaque pixels are theirs alone.
        if (inside(the_banner, x, y, -4) || (inside(the_word, x, y, 0) && std::abs(y - the_word.y - 12) < 1)) {
          if (++in_word_or_banner <= 3) ADD_FAILURE() << "(" << x << ", " << y << ") differs inside the word or banner";
        }
      }
    }
    EXPECT_LE(differ, screen_w * screen_h * 2 / 100) << differ << " pixels differ";
    EXPECT_EQ(outside_flakes, 0);
    EXPECT_EQ(in_word_or_banner, 0);
  }
}

// The window's size changes under the compositor (a changed desktop, a surface SDL made anew):
// the screen takes the new size and the next present pushes the whole picture to the new surface.
TEST(SdlPaths, TheCompositorTakesTheNewSurfaceWhenTheWindowsSizeChanges) {
  setenv("SNOWCARD_RENDERER", "cpu", 1);
  auto side = std::make_unique<platform::SdlPlatform>();
  ASSERT_TRUE(side->window_create());
  ASSERT_EQ(side->screen_begin(screen_w, screen_h, "paths test", false), "");
  unsetenv("SNOWCARD_RENDERER");
  ASSERT_TRUE(side->composing());
  pictures_give(*side);
  side->clear(0, 0, 0);
  for (const Quad& q : scene(1)) side->draw(q);
  side->present();
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 100 && window == nullptr; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w != nullptr && std::string(SDL_GetWindowTitle(w)) == "paths test") window = w;
  }
  ASSERT_NE(window, nullptr);
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowSize(window, 200, 120);
  for (int i = 0; i < 100; ++i) {
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w == 200 && h == 120) break;
    SDL_Delay(10);
  }
  side->events_dispatch();
  int w = 0, h = 0;
  side->screen_size(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 120);
  side->clear(0, 0, 0);
  side->draw({back, 0, 0, 300, 200, 0.0f, 255, false});
  side->present();
  EXPECT_EQ(side->device_state(), platform::DeviceState::usable);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 200);
  // What the new surface holds is the whole picture, down to its far corner.
  const std::vector<std::uint8_t> drawn = side->read_pixels(0, 0, 200, 120);
  ASSERT_EQ(drawn.size(), 200u * 120u * 4u);
  int wrong = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 200; ++x) {
      std::uint8_t rgb[3];
      const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
      Uint32 px = 0;
      std::memcpy(&px, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
      SDL_GetRGB(px, surface->format, &rgb[0], &rgb[1], &rgb[2]);
      const std::uint8_t* want = &drawn[static_cast<std::size_t>((y * 200 + x) * 4)];
      wrong += rgb[0] != want[0] || rgb[1] != want[1] || rgb[2] != want[2];
    }
  }
  EXPECT_EQ(wrong, 0) << "of the new surface's pixels are not the picture";
  EXPECT_EQ(drawn[(119 * 200 + 199) * 4], 199) << "the picture's own pixel at the far corner";
}

}  // namespace
