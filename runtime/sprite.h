// Sprites: pictures of 8-bit R, G, B, A pixels addressed by number, kept in memory and shown as
// textures of the platform. Display size (zoom) and rotation are stored with the sprite.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int sprite_mode_alpha = 8;

struct Sprite {
  int width = 0;
  int height = 0;
  int mode = 0;
  std::uint8_t* pixels = nullptr;  // width * height * 4 bytes: R, G, B, A; top row first
  int display_width = 0;
  int display_height = 0;
  float rotation = 0.0f;  // degrees, clockwise
  bool has_key = false;
  std::uint32_t key = 0;
};

// Makes sprite `sprite`, width x height, every pixel opaque black. Needs an open screen. Without
// memory for its pixels or a texture for them it returns 0 and the number stays empty.
int sprite_create(int sprite, int width, int height, int mode);
// Makes sprite `sprite` from R, G, B, A pixels (copied), alpha kept as given. Needs an open screen;
// fails as sprite_create does.
int sprite_create_from_pixels(int sprite, int width, int height, std::span<const std::uint8_t> rgba);
// Makes sprite `sprite` from R, G, B pixels (24-bit, top row first), every pixel opaque. Needs an
// open screen; fails as sprite_create does.
int sprite_create_from_rgb(int sprite, int width, int height, std::span<const std::uint8_t> rgb);
// The sprite under `sprite`, or null.
Sprite* sprite_find(int sprite);
// Gives the sprite's changed pixels to its texture at once, so that the texture holds them before
// the sprite's next draw (and when it is not drawn at all). A sprite whose texture cannot take
// them is freed, there and wherever pixels are given to the platform again.
void sprite_pixels_changed(int sprite);
void sprite_free(int sprite);
void sprite_free_all();
// Gives every sprite's pixels to the platform again (after a render-device reset).
void sprite_upload_all();

// Draws opaque: every covered pixel is replaced, alpha plays no part.
void sprite_draw(int sprite, int x, int y);
// Draws blended by each pixel's alpha times intensity / 255.
void sprite_draw_keyed(int sprite, int x, int y, int intensity = 255);
// mode 0 sets the rotation to `angle` degrees, any other mode adds `angle`.
void sprite_set_rotation(int sprite, float angle, int mode);
void sprite_set_zoom(int sprite, int width, int height);
// Makes `key` (RGB, alpha ignored) the transparent colour: alpha 0 where the colour matches
// exactly, 255 everywhere else.
void sprite_set_color_key(int sprite, std::uint32_t key);
