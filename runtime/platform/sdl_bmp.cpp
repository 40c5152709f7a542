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

std::int32_t i32_at(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(d[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(d[at + 3]) << 24));
}

// SDL's reader allocates the whole surface the header declares before it reads a pixel, so a file
// of a few bytes could ask for gigabytes. The header is checked first: sides of 1 to 16384 pixels
// (as for the other formats), and no more pixels than the file can describe: a row's bytes for
// each row of an uncompressed file, at most 256 pixels per byte for an RLE-compressed one.
bool bmp_size_plausible(std::span<const std::uint8_t> data) {
  if (data.size() < 26) return false;
  const std::uint32_t header = static_cast<std::uint32_t>(i32_at(data, 14));
  long long width = 0, height = 0, bits = 0, compression = 0;
  if (header == 12) {  // the old OS/2 header: 16-bit sides
    width = u16_at(data, 18);
    height = u16_at(data, 20);
    bits = u16_at(data, 24);
  } else if (header >= 40 && data.size() >= 34) {
    width = i32_at(data, 18);
    height = i32_at(data, 22);
    if (height < 0) height = -height;
    bits = u16_at(data, 28);
    compression = i32_at(data, 30);
  } else {
    return false;
  }
  constexpr long long max_side = 16384;
  if (width < 1 || height < 1 || width > max_side || height > max_side || bits < 1 || bits > 32) return false;
  const auto size = static_cast<long long>(data.size());
  if (compression == 1 || compression == 2) return width * height <= size * 256;  // RLE8, RLE4
  const long long row_bytes = (width * bits + 31) / 32 * 4;
  return row_bytes * height <= size;
}

bool bmp_accepts(std::span<const std::uint8_t> data) {
  return data.size() >= 10 && data[0] == 'B' && data[1] == 'M' && u16_at(data, 6) == 0 && u16_at(data, 8) == 0;
}

bool bmp_decode(std::span<const std::uint8_t> data, Image& out) {
  if (data.size() > static_cast<std::size_t>(INT32_MAX) || !bmp_size_plausible(data)) return false;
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
