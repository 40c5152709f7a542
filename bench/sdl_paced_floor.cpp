// The floor under the card's paced frames: what any SDL program showing the card's fixed layers
// costs at 60 Hz, full-screen at the display's size on the same renderer. Each frame clears the
// screen and presents it; with "picture" it also copies one 800 x 600 texture to the middle, as
// the card draws its background. No flakes, no words, no banner, no sound. Runs until SIGTERM or
// SIGINT (bench/beside.sh cpu counts its CPU time beside the card's and xsnow's).
// Usage: sdl_paced_floor clear|picture
#include <csignal>
#include <cstdint>
#include <cstring>

#include "sdl_yardstick.h"

namespace {
volatile std::sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  const bool picture = argc > 1 && std::strcmp(argv[1], "picture") == 0;
  SDL_DisplayMode mode{};
  SDL_Window* window = yardstick_window("floor", mode);
  if (window == nullptr) return 1;
  std::signal(SIGTERM, on_signal);  // after SDL, which sets handlers of its own
  std::signal(SIGINT, on_signal);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  SDL_Texture* texture = yardstick_picture(renderer);
  const SDL_Rect where = yardstick_picture_place(mode);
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
  yardstick_end(window, renderer, texture);
  return 0;
}
