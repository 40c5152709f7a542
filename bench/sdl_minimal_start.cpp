// The yardstick for the card's start-up: the least an SDL program does before its first picture
// shows, full-screen: SDL up, a window made full-screen at the display's size, an accelerated
// renderer with vsync, one clear, one present. Timed with first_present_shim (see
// bench/startup.sh).
#include "sdl_yardstick.h"

int main() {
  SDL_DisplayMode mode{};
  SDL_Window* window = yardstick_window("minimal", mode);
  if (window == nullptr) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  yardstick_end(window, renderer);
  return 0;
}
