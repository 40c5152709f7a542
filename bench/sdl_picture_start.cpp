// The second yardstick for the card's start-up: the least an SDL program does before a picture
// shows, full-screen: SDL up, a window made full-screen at the display's size, an accelerated
// renderer with vsync, one 800 x 600 static texture filled from memory and copied to the middle of
// the screen, one present. Timed with first_present_shim (see bench/startup.sh).
#include "sdl_yardstick.h"

int main() {
  SDL_DisplayMode mode{};
  SDL_Window* window = yardstick_window("picture", mode);
  if (window == nullptr) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  SDL_Texture* texture = yardstick_picture(renderer);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect where = yardstick_picture_place(mode);
  SDL_RenderCopy(renderer, texture, nullptr, &where);
  SDL_RenderPresent(renderer);
  yardstick_end(window, renderer, texture);
  return 0;
}
