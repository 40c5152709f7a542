// The BMP picture decoder, on SDL's own BMP reader over a read-only memory stream (no SDL
// subsystem needs to be up for it). SDL 2.26 reads 1, 4, 8, 16, 24 and 32-bit files, RLE4 and
// RLE8 included, and gives the rows top first whatever the file's row order.
#include <SDL.h>

#include <cstring>
#include <memory>

#include "runtime/memory.h"
#include "runtime/picture.h"

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::uint16_t u16_at(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

bool bmp_accepts(std::span<const std::uint8_t> data) {
  return data.size() >= 10 && data[0] == 'B' && data[1] == 'M' && u16_at(data, 6) == 0 && u16_at(data, 8) == 0;
}

bool bmp_decode(std::span<const std::uint8_t> data, Image& out) {
  if (data.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (rw == nullptr) return false;
  Surface loaded(SDL_LoadBMP_RW(rw, 1));
  if (!loaded) return false;
  Surface rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0));
  if (!rgb || rgb->w <= 0 || rgb->h <= 0) return false;
  Image result;
  result.width = rgb->w;
  result.height = rgb->h;
  const std::size_t row_bytes = static_cast<std::size_t>(rgb->w) * 3;
  memory_may_fail("picture", -1, row_bytes * static_cast<std::size_t>(rgb->h));
  result.rgb.resize(row_bytes * static_cast<std::size_t>(rgb->h));
  const auto* pixels = static_cast<const std::uint8_t*>(rgb->pixels);
  for (int y = 0; y < rgb->h; ++y) {
    std::memcpy(result.rgb.data() + static_cast<std::size_t>(y) * row_bytes,
                pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgb->pitch), row_bytes);
  }
  out = std::move(result);
  return true;
}

}  // namespace

void picture_register_bmp() { picture_register({bmp_accepts, bmp_decode}); }
