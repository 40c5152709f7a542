// What the SDL yardsticks beside the card have in common: SDL up with a window made full-screen
// at the display's size, and the 800 x 600 picture they show (a gradient, so that nothing can
// treat it as a flat fill).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

inline constexpr int yardstick_picture_width = 800;
inline constexpr int yardstick_picture_height = 600;

// SDL's video up and a full-screen window at the desktop's size, which `mode` receives; null when
// SDL does not start.
inline SDL_Window* yardstick_window(const char* title, SDL_DisplayMode& mode) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_GetDesktopDisplayMode(0, &mode);
  return SDL_CreateWindow(title, 0, 0, mode.w, mode.h, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The picture as a static texture, uploaded once.
inline SDL_Texture* yardstick_picture(SDL_Renderer* renderer) {
  constexpr int w = yardstick_picture_width, h = yardstick_picture_height;
  std::vector<std::uint32_t> pixels(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[y * w + x] = 0xff000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x60;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
  return texture;
}

// Where the picture goes: the middle of the screen.
inline SDL_Rect yardstick_picture_place(const SDL_DisplayMode& mode) {
  return {mode.w / 2 - yardstick_picture_width / 2, mode.h / 2 - yardstick_picture_height / 2, yardstick_picture_width,
          yardstick_picture_height};
}

// Everything let go in order, SDL last.
inline void yardstick_end(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture = nullptr) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
