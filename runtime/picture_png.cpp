// The PNG picture decoder: the image service's libpng reader, which expands palette and grey
// pictures, cuts 16-bit samples to 8 bits and drops alpha, transparency chunk included.
#include <png.h>

#include "runtime/picture.h"

namespace {
bool png_accepts(std::span<const std::uint8_t> data) { return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0; }
}  // namespace

void picture_register_png() { picture_register({png_accepts, image_decode}); }
