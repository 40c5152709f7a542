// Sprites: pictures of 8-bit R, G, B, A pixels addressed by number, shown as textures of the
// platform. Display size (zoom) and rotation are stored with the sprite. A sprite whose pixels can
// be made again from what they were made of (a fill, a picture file, the runtime's drawing
// operations on it) lets go of them once the platform holds them, and makes them again when they
// are needed: for a drawing operation, for sprite_find, and for a new render device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

inline constexpr int sprite_mode_alpha = 8;

struct Sprite {
  int width = 0;
  int height = 0;
  int mode = 0;
  std::uint8_t* pixels = nullptr;  // width * height * 4 bytes: R, G, B, A; top row first (null
                                   // while let go; sprite_find makes them again)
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
// The sprite under `sprite`, with its pixels, or null. The pixels are handed out to be read and
// written, so the sprite keeps them in memory from now on (one whose pixels cannot be made again
// for lack of memory is freed, and null returned).
Sprite* sprite_find(int sprite);
// True when a sprite is under `sprite`; its pixels stay as they are.
bool sprite_exists(int sprite);

// One step of making a sprite's pixels, done on the pixels the steps before it left; false when it
// cannot be done (now).
using SpriteStep = std::function<bool(Sprite& sprite)>;
// Says that the sprite's pixels as they are now, which the platform holds, are what `make` makes
// from nothing on a sprite of its size: the sprite lets go of its pixels and has them made again
// by `make` when they are needed. Nothing happens for an empty number.
void sprite_set_source(int sprite, SpriteStep make);
// Does `step` on the sprite's pixels (made again first where they were let go) and, where the
// sprite's pixels can be made again, keeps it as their next step; the platform gets them at the
// next sprite_pixels_changed. False for an empty number; a sprite whose pixels cannot be made
// again for lack of memory is freed (false too).
bool sprite_step(int sprite, const SpriteStep& step);
// The bytes of pixels the sprite table holds in memory now.
std::size_t sprite_pixel_bytes_held();
// Gives the sprite's changed pixels to its texture at once, so that the texture holds them before
// the sprite's next draw (and when it is not drawn at all). A sprite whose texture cannot take
// them is freed, there and wherever pixels are given to the platform again.
void sprite_pixels_changed(int sprite);
void sprite_free(int sprite);
void sprite_free_all();
// Gives every sprite's pixels to the platform again (after a render-device reset), made again
// where they were let go; a sprite whose pixels cannot be made or given is freed.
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
