// The compositor's work per frame on the card's own draw lists (the background, 512 turned and
// faded flakes every fifth zoomed, a word, the banner), recorded on the headless platform at
// 1920 x 1080 and 3840 x 2160, with each pixel loop the processor offers: composing what changed
// from the last frame, and the pixels handed on. Without a display; the SDL side's push of the
// rectangles is measured by bench/beside.sh.
#include <benchmark/benchmark.h>

#include <vector>

#include "card_load.h"
#include "runtime/platform/compositor.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/random.h"
#include "runtime/screen.h"
#include "snow/flakes.h"

namespace {

constexpr int recorded_frames = 600;

struct Recording {
  std::map<int, platform::Texture> textures;
  std::vector<platform::RecordedFrame> frames;
};

Recording record(int w, int h) {
  platform::HeadlessPlatform side;
  side.display_modes = {{w, h, 24, 4, 60}};
  side.keep_frames = false;
  platform::install(&side);
  sprite_init();
  screen_open(w, h, 32, "bench", 0);
  bench::make_card_sprites();
  random_seed(1);
  seed_flakes(w);
  Recording r;
  for (int f = 1; f <= recorded_frames; ++f) {
    bench::present_and_draw_frame(f, w, h);
    r.frames.push_back(side.pending);
  }
  r.textures = side.textures;
  screen_close();
  sprite_release();
  screen_window_destroy();
  platform::install(nullptr);
  return r;
}

void BM_ComposeChanged(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const Recording r = record(w, h);
  platform::Compositor c;
  const auto kernel = static_cast<platform::Compositor::Kernel>(state.range(2));
  if (!c.kernel_use(kernel)) {
    state.SkipWithError("this processor does not offer the kernel");
    return;
  }
  c.resize(w, h);
  for (const auto& [n, t] : r.textures) c.texture_set(n, t.width, t.height, t.rgba);
  std::size_t f = 0;
  double pixels = 0, rects = 0, frames = 0;
  for (auto _ : state) {
    const platform::RecordedFrame& frame = r.frames[f];
    f = (f + 1) % r.frames.size();
    c.clear(frame.clear_rgb[0], frame.clear_rgb[1], frame.clear_rgb[2]);
    for (const platform::Quad& q : frame.draws) c.draw(q);
    const auto& changed = c.compose();
    if (f == 1) continue;  // the first frame, and the jump back to it, compose the whole screen
    for (const platform::Rect& rect : changed) pixels += static_cast<double>(rect.w) * rect.h;
    rects += static_cast<double>(changed.size());
    ++frames;
    benchmark::DoNotOptimize(c.pixels());
  }
  state.counters["pixels/frame"] = frames > 0 ? pixels / frames : 0;
  state.counters["screen%"] = frames > 0 ? 100.0 * pixels / frames / (static_cast<double>(w) * h) : 0;
  state.counters["rects/frame"] = frames > 0 ? rects / frames : 0;
}
// The third argument is the kernel: 0 plain C++, 1 AVX2.
BENCHMARK(BM_ComposeChanged)
    ->ArgsProduct({{1920}, {1080}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
