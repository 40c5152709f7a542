// The floor under the card's paced frames: what any SDL program showing the card's fixed layers
// costs at 60 Hz, full-screen at the display's size on the same renderer. Each frame clears the
// screen and presents it; with "picture" it also copies one 800 x 600 texture to the middle, as
// the card draws its background. No flakes, no words, no banner, no sound. Runs until SIGTERM or
// SIGINT (bench/beside.sh cpu counts its CPU time beside the card's and xsnow's).
// Usage: sdl_paced_floor clear|picture
#include <SDL.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
volatile std::sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  const bool picture = argc > 1 && std::strcmp(argv[1], "picture") == 0;
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  std::signal(SIGTERM, on_signal);  // SDL sets its own handlers
  std::signal(SIGINT, on_signal);
  SDL_DisplayMode mode{};
  SDL_GetDesktopDisplayMode(0, &mode);
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, mode.w, mode.h, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  constexpr int kWidth = 800, kHeight = 600;
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[y * kWidth + x] = 0xff000000u | (x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 | 0x60;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
  const SDL_Rect where{mode.w / 2 - kWidth / 2, mode.h / 2 - kHeight / 2, kWidth, kHeight};
  // Paced as the card paces its frames: a deadline every 1/60 s, slept to, then the present.
  const std::uint64_t period = SDL_GetPerformanceFrequency() / 60;
  std::uint64_t next = SDL_GetPerformanceCounter();
  while (stop == 0) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (picture) SDL_RenderCopy(renderer, texture, nullptr, &where);
    next += period;
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (next > now) SDL_Delay(static_cast<std::uint32_t>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
