// The streaming thread's work per fill: libmodplug rendering one half of the output buffer
// (102400 bytes, 0.58 s of sound) of the card's module under the card's settings. The deadline
// for a fill is the 0.58 s the other half takes to play.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/modplug_settings.h"
#include "runtime/music.h"

namespace {

void BM_RenderHalf(benchmark::State& state) {
  std::ifstream in(CARD_MODULE, std::ios::binary);
  const std::vector<char> module{std::istreambuf_iterator<char>(in), {}};
  ModPlugModule m = modplug_load_as_card(module.data(), static_cast<int>(module.size()));
  if (!m) {
    state.SkipWithError("libmodplug cannot load the module");
    return;
  }
  std::vector<std::uint8_t> half(music_half_bytes);
  for (auto _ : state) {
    if (ModPlug_Read(m.get(), half.data(), music_half_bytes) != music_half_bytes) {
      state.SkipWithError("the song ended: nothing left to render");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * music_half_bytes);
}
BENCHMARK(BM_RenderHalf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
