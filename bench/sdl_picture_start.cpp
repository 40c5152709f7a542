// The second yardstick for the card's start-up: the least an SDL program does before a picture
// shows, full-screen: SDL up, a window made full-screen at the display's size, an accelerated
// renderer with vsync, one 800 x 600 static texture filled from memory and copied to the
// middle of the screen, one present. Timed with first_present_shim (see bench/startup.sh).
#include <SDL.h>

#include <cstdint>
#include <vector>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_DisplayMode mode{};
  SDL_GetDesktopDisplayMode(0, &mode);
  SDL_Window* window = SDL_CreateWindow("picture", 0, 0, mode.w, mode.h, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  constexpr int kWidth = 800, kHeight = 600;
  // A picture with some content (a gradient), so nothing can treat it as a flat fill.
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[y * kWidth + x] = 0xff000000u | (x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 | 0x60;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect where{(mode.w - kWidth) / 2, (mode.h - kHeight) / 2, kWidth, kHeight};
  SDL_RenderCopy(renderer, texture, nullptr, &where);
  SDL_RenderPresent(renderer);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
