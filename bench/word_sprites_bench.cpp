// What the greeting words add to start-up: font_load(0, "Times", 50) and the two make_text_sprite
// calls, on the headless platform (sprites in memory, no upload). "first" is the first call in the
// process (fontconfig's configuration and cache read for the first time); "reloaded" releases the
// fonts (and fontconfig's state) before each round; "font_kept" keeps them.
#include <benchmark/benchmark.h>

#include "app/card.h"
#include "assets/text_sprite.h"
#include "runtime/draw.h"
#include "runtime/font.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/screen.h"

namespace {

class Screen {
 public:
  explicit Screen(double dpi) {
    side.dpi = dpi;
    platform::install(&side);
    sprite_init();
    screen_open(1920, 1080, 32, "bench", 1);
  }
  ~Screen() {
    font_release_all();
    screen_close();
    sprite_release();
    screen_window_destroy();
    platform::install(nullptr);
  }
  platform::HeadlessPlatform side;
};

void make_words(bool load_font) {
  if (load_font) font_load(font_words, "Times", word_font_points);
  make_text_sprite(sprite_odd_word, " Happy", odd_word_width, word_height, make_rgba(255, 0, 0, 255));
  make_text_sprite(sprite_even_word, "Holidays !!!", even_word_width, word_height, make_rgba(0, 255, 0, 255));
}

void BM_WordsFirst(benchmark::State& state) {
  Screen screen(96);
  for (auto _ : state) make_words(true);
}
// Registered first and run once, so that it is the process's first use of fontconfig.
BENCHMARK(BM_WordsFirst)->Name("words/first")->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WordsReloaded(benchmark::State& state) {
  Screen screen(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    font_release_all();
    state.ResumeTiming();
    make_words(true);
  }
}
BENCHMARK(BM_WordsReloaded)->Name("words/reloaded")->Arg(96)->Arg(144)->Unit(benchmark::kMillisecond);

void BM_WordsFontKept(benchmark::State& state) {
  Screen screen(96);
  font_load(0, "Times", 50);
  for (auto _ : state) make_words(false);
}
BENCHMARK(BM_WordsFontKept)->Name("words/font_kept")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
