// The card's per-frame load through the runtime on the real SDL side, presenting immediately
// (flip mode 0), full-screen on the current display: frames per second. Run it under Xvfb at
// 1920 x 1080 (see the README); it needs a display.
#include <benchmark/benchmark.h>

#include "card_load.h"
#include "runtime/desktop.h"
#include "runtime/platform/sdl_platform.h"
#include "runtime/screen.h"
#include "snow/flakes.h"

namespace {

// One SDL session for the whole process: the benchmark function runs several times, and an X
// server without -noreset resets itself whenever its last client leaves, refusing connections
// for a moment.
struct Session {
  Session() {
    platform::install(&side);
    desktop_examine();
    width = desktop_width(0);
    height = desktop_height(0);
    sprite_init();
    open = screen_open(width, height, desktop_depth(0), "bench", 0) != 0;
    if (open) bench::make_card_sprites();
    seed_flakes(width);
  }
  ~Session() {
    screen_close();
    sprite_release();
    screen_window_destroy();
    platform::install(nullptr);
  }
  platform::SdlPlatform side;
  int width = 0;
  int height = 0;
  bool open = false;
};

void BM_SdlFrame(benchmark::State& state) {
  static Session session;
  if (!session.open) {
    state.SkipWithError(("cannot open the screen: " + screen_error()).c_str());
    return;
  }
  const int w = session.width;
  const int h = session.height;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    bench::present_and_draw_frame(frame, w, h);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
  state.counters["width"] = w;
  state.counters["height"] = h;
}
BENCHMARK(BM_SdlFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
