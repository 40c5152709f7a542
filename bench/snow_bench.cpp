// One move_and_draw_flakes on the headless platform: the field's own work per frame (three sines,
// a rotation, a zoom and a keyed draw per flake), with the platform only recording the quads.
#include <benchmark/benchmark.h>

#include "card_load.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/random.h"
#include "runtime/screen.h"
#include "snow/flakes.h"

namespace {

void BM_MoveAndDrawFlakes(benchmark::State& state) {
  platform::HeadlessPlatform side;
  side.display_modes = {{1920, 1080, 24, 4, 60}};
  side.keep_frames = false;
  platform::install(&side);
  sprite_init();
  screen_open(1920, 1080, 32, "bench", 0);
  bench::make_card_sprites();
  random_seed(1);
  seed_flakes(1920);
  int frame = 0;
  for (auto _ : state) {
    side.pending.draws.clear();
    move_and_draw_flakes(++frame, 1080);
    benchmark::DoNotOptimize(side.pending.draws.data());
  }
  state.counters["quads"] = static_cast<double>(side.pending.draws.size());
  screen_close();
  sprite_release();
  screen_window_destroy();
  platform::install(nullptr);
}
BENCHMARK(BM_MoveAndDrawFlakes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
