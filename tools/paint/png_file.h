// Writes 8-bit RGB PNG files made of exactly three chunks: IHDR, one IDAT and IEND.
// The card's loader wants nothing else, so the chunks are written here directly with zlib.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace paint {

// rgb holds width * height * 3 bytes, row by row.
std::vector<std::uint8_t> png_encode_rgb(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace paint
