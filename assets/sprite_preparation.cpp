// Sprite preparation: the sheet is cut into tile images, the banner copied, and each picture
// drawn in blend mode over a fresh opaque-black sprite (a 24-bit image counts as alpha 255, so
// the sprite takes its colours exactly), then keyed on black. The order of the steps and the
// object numbers are those the rest of the program relies on.
#include "assets/sprite_preparation.h"

#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "runtime/draw.h"
#include "runtime/image.h"
#include "runtime/memory.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"

namespace {

// The PNG file at `offset`, or nothing when the figures do not fit the area.
std::span<const std::uint8_t> embedded_file(const CardData& data, std::size_t offset, std::size_t length) {
  if (offset > data.area.size() || length > data.area.size() - offset) return {};
  return data.area.subspan(offset, length);
}

void paint_keyed_sprite(int sprite, int width, int height, int image) {
  sprite_create(sprite, width, height, sprite_mode_alpha);
  sprite_begin_drawing(sprite);
  draw_set_mode(draw_mode_blend);
  draw_image(image, 0, 0);
  draw_end();
  sprite_set_color_key(sprite, 0);
}

}  // namespace

void prepare_flake_and_banner_sprites(const CardData& data) {
  image_load_memory(image_scratch, embedded_file(data, data.flake_sheet, data.flake_sheet_length));
  for (int k = 0; k < flake_tile_count; ++k)
    image_copy_region(image_scratch, image_first_tile + k, flake_tile_size * k, 0, flake_tile_size, flake_tile_size);
  image_free(image_scratch);
  image_load_memory(image_scratch, embedded_file(data, data.banner_image, data.banner_length));
  image_copy_region(image_scratch, image_banner, 0, 0, banner_width, banner_height);

  for (int i = 0; i < flake_tile_count; ++i) {
    paint_keyed_sprite(sprite_first_flake + i, flake_tile_size, flake_tile_size, image_first_tile + i);
  }
  paint_keyed_sprite(sprite_banner, banner_width, banner_height, image_banner);
}

void set_window_icon(const CardData& data) {
  Image icon;
  if (!image_decode(embedded_file(data, data.icon_image, data.icon_length), icon)) return;
  // The icon's pixels are sized by the card's data: asked of the memory service like every object's,
  // and without them the window keeps the system's icon.
  std::vector<std::uint8_t> rgba;
  try {
    const std::size_t bytes = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
    memory_may_fail("icon", -1, bytes);
    rgba.resize(bytes);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (std::size_t p = 0, q = 0; q < rgba.size(); p += 3, q += 4) {
    rgba[q] = icon.rgb[p];
    rgba[q + 1] = icon.rgb[p + 1];
    rgba[q + 2] = icon.rgb[p + 2];
    rgba[q + 3] = 255;
  }
  screen_set_icon(rgba, icon.width, icon.height);
}
