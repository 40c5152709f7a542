// PNG encoding: per-row adaptive filter (smallest sum of absolute bytes), zlib level 9, one IDAT.
#include "png_file.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace paint {
namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // PNG integers are big-endian, so the top byte goes first.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length field counts the data alone, while the CRC covers type and data; type_at marks where
// that range starts, after the length.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  put_u32(out, static_cast<std::uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and above-left (c) is nearest to a + b - c. Ties must go
// to a, then b, then c, because a decoder repeats the same choice. For 50, 60, 50 the estimate is
// 60, so b is returned.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Filters one row with each of the five PNG filters and keeps the one with the smallest sum.
void filter_row(std::vector<std::uint8_t>& out, const std::uint8_t* row, const std::uint8_t* above, std::size_t n,
                std::size_t bpp) {
  std::array<std::vector<std::uint8_t>, 5> rows;
  long best_sum = -1;
  int best = 0;
  for (int f = 0; f < 5; ++f) {
    rows[f].resize(n);
    long sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Neighbours are unfiltered bytes of the same channel, bpp bytes back; those outside the
      // picture count as 0.
      const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0,
                c = (i >= bpp && above) ? above[i - bpp] : 0;
      const int predict = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
      // The difference wraps modulo 256, and decoding wraps it back: 3 - 5 is stored as 254 and
      // costs 2 in the sum below, as a signed -2 would.
      const auto v = static_cast<std::uint8_t>(row[i] - predict);
      rows[f][i] = v;
      sum += v < 128 ? v : 256 - v;
    }
    // The strict comparison lets the lowest filter number win a tie, which keeps the output
    // deterministic.
    if (best_sum < 0 || sum < best_sum) best_sum = sum, best = f;
  }
  // Each row is preceded by its filter number, so the filtered data takes (stride + 1) * height
  // bytes.
  out.push_back(static_cast<std::uint8_t>(best));
  out.insert(out.end(), rows[best].begin(), rows[best].end());
}

// colour_type 2 (RGB, 3 bytes a pixel) or 6 (RGBA, 4 bytes a pixel).
std::vector<std::uint8_t> png_encode(int width, int height, std::span<const std::uint8_t> pixels, int colour_type) {
  const std::size_t bpp = colour_type == 6 ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(width) * bpp;
  if (pixels.size() != stride * height) throw std::invalid_argument("png_encode: wrong pixel count");

  std::vector<std::uint8_t> filtered;
  for (int y = 0; y < height; ++y)
    filter_row(filtered, pixels.data() + stride * y, y > 0 ? pixels.data() + stride * (y - 1) : nullptr, stride, bpp);

  // compressBound gives the worst-case size, so the buffer is large enough even for incompressible
  // rows; compress2 then overwrites packed_size with the real length, to which the buffer is cut.
  uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK)
    throw std::runtime_error("png_encode: zlib failed");
  packed.resize(packed_size);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header, static_cast<std::uint32_t>(height));
  // Bit depth 8, the colour type, deflate, adaptive filtering, no interlace.
  header.insert(header.end(), {8, static_cast<std::uint8_t>(colour_type), 0, 0, 0});
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", packed);
  // An empty chunk still carries a zero length and the CRC of its type.
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace

std::vector<std::uint8_t> png_encode_rgb(int width, int height, std::span<const std::uint8_t> rgb) {
  return png_encode(width, height, rgb, 2);
}

std::vector<std::uint8_t> png_encode_rgba(int width, int height, std::span<const std::uint8_t> rgba) {
  return png_encode(width, height, rgba, 6);
}

}  // namespace paint
