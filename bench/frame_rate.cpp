// The card's per-frame load through the runtime on the real SDL side, presenting immediately
// (no vsync), full-screen at the desktop's size, for a number of seconds: prints frames per second.
// A plain program (no benchmark library), so that it is also cross-built for Windows and run under
// Wine (bench/wine_renderers.sh); SDL_RENDER_DRIVER in the environment picks the renderer.
// Usage: frame_rate [seconds]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "card_load.h"
#include "runtime/desktop.h"
#include "runtime/platform/sdl_platform.h"
#include "runtime/screen.h"
#include "snow/flakes.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  platform::SdlPlatform side;
  platform::install(&side);
  desktop_examine();
  const int w = desktop_width(0);
  const int h = desktop_height(0);
  sprite_init();
  if (screen_open(w, h, desktop_depth(0), "frame_rate", 0) == 0) {
    std::printf("cannot open the screen: %s\n", screen_error().c_str());
    return 1;
  }
  bench::make_card_sprites();
  seed_flakes(w);
  using Clock = std::chrono::steady_clock;
  // The first frames (texture uploads, the renderer's warm-up) are not counted.
  int frame = 0;
  Clock::time_point start;
  for (;; ++frame) {
    if (frame == 30) start = Clock::now();
    if (frame >= 30 && std::chrono::duration<double>(Clock::now() - start).count() >= seconds) break;
    bench::present_and_draw_frame(frame, w, h);
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const char* renderer = std::getenv("SDL_RENDER_DRIVER");
  std::printf("%s %d x %d: %.1f frames per second (%d frames in %.1f s)\n", renderer ? renderer : "default", w, h,
              (frame - 30) / elapsed, frame - 30, elapsed);
  screen_close();
  sprite_release();
  screen_window_destroy();
  platform::install(nullptr);
  return 0;
}
