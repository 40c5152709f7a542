// Fuzzes sprite_load_memory over arbitrary picture files, with the card's three decoders in their
// start-up order (BMP, JPEG 2000, PNG) on the headless platform with an open screen. The file is
// a heap block of exactly its size, so AddressSanitizer sees any read past it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/picture.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"

namespace {

void open_screen_once() {
  static platform::HeadlessPlatform side;
  static bool open = false;
  if (open) return;
  platform::install(&side);
  side.keep_frames = false;
  sprite_init();
  screen_open(1024, 768, 32, "fuzz", 1);
  picture_register_bmp();
  picture_register_j2k();
  picture_register_png();
  open = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  open_screen_once();
  std::unique_ptr<std::uint8_t[]> file(new std::uint8_t[size == 0 ? 1 : size]);
  for (std::size_t i = 0; i < size; ++i) file[i] = data[i];

  const int made = sprite_load_memory(1000, file.get(), static_cast<int>(size));
  // A made sprite is opaque and of a sane size; a failed load leaves the number empty.
  const Sprite* s = sprite_find(1000);
  if (made != 0) {
    if (s == nullptr || s->width <= 0 || s->height <= 0) __builtin_trap();
    const std::size_t pixels = static_cast<std::size_t>(s->width) * static_cast<std::size_t>(s->height);
    for (std::size_t i = 0; i < pixels; ++i)
      if (s->pixels[i * 4 + 3] != 255) __builtin_trap();
  } else if (s != nullptr) {
    __builtin_trap();
  }
  sprite_free(1000);
  return 0;
}
