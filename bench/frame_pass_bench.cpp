// The card's own work per pass of the frame loop (everything but rasterising), on the headless
// platform: keyboard snapshot, flip, clear, background, 512 flake draws, word and banner.
#include <benchmark/benchmark.h>

#include "app/card.h"
#include "card_load.h"
#include "runtime/platform/headless_platform.h"

namespace {

void BM_FramePass(benchmark::State& state) {
  platform::HeadlessPlatform side;
  side.display_modes = {{1920, 1080, 24, 4, 60}};
  side.keep_frames = false;
  platform::install(&side);
  card_start(CardData{});
  bench::make_card_sprites();
  for (auto _ : state) {
    benchmark::DoNotOptimize(card_frame_pass());
    benchmark::DoNotOptimize(side.pending.draws.size());
  }
  state.counters["draws"] = static_cast<double>(side.pending.draws.size());
  card_shutdown();
  platform::install(nullptr);
}
BENCHMARK(BM_FramePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
