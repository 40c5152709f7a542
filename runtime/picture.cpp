// The picture decoder registry and the sprite loader on top of it.
#include "runtime/picture.h"

#include <new>
#include <vector>

#include "runtime/log.h"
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
  // The picture's pixels go straight into the sprite's own, opaque.
  if (!sprite_create_from_rgb(sprite, picture.width, picture.height, picture.rgb)) {
    sprite_free(sprite);
    return 0;
  }
  return 1;
}
