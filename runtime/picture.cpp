// The picture decoder registry and the sprite loader on top of it.
#include "runtime/picture.h"

#include <new>
#include <vector>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/services.h"
#include "runtime/sprite.h"

namespace {
std::vector<PictureDecoder> decoders;
}

void picture_register(PictureDecoder decoder) { decoders.push_back(decoder); }

void picture_release() {
  decoders.clear();
  service_released("pictures");
}

// A decoder that runs out of memory has failed like one that meets damaged data.
bool picture_decode(std::span<const std::uint8_t> data, Image& out) {
  for (const PictureDecoder& d : decoders) {
    if (!d.accepts(data)) continue;
    try {
      if (d.decode(data, out)) return true;
    } catch (const std::bad_alloc&) {
      log_failure("picture: no memory to decode the picture");
      return false;
    }
    log_failure("picture: the decoder refused the data");
    return false;
  }
  log_failure("picture: no decoder takes the data");
  return false;
}

int sprite_load_memory(int sprite, const std::uint8_t* address, int length) {
  Image picture;
  if (address == nullptr || length <= 0 ||
      !picture_decode(std::span<const std::uint8_t>(address, static_cast<std::size_t>(length)), picture)) {
    sprite_free(sprite);
    return 0;
  }
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  std::vector<std::uint8_t> rgba;
  try {
    memory_may_fail("picture", sprite, pixels * 4);
    rgba.resize(pixels * 4);
  } catch (const std::bad_alloc&) {
    sprite_free(sprite);
    return 0;
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    rgba[i * 4] = picture.rgb[i * 3];
    rgba[i * 4 + 1] = picture.rgb[i * 3 + 1];
    rgba[i * 4 + 2] = picture.rgb[i * 3 + 2];
    rgba[i * 4 + 3] = 255;
  }
  if (!sprite_create_from_pixels(sprite, picture.width, picture.height, rgba)) {
    sprite_free(sprite);
    return 0;
  }
  return 1;
}
