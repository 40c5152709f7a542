// Writes 8-bit RGB (and RGBA) PNG files made of exactly three chunks: IHDR, one IDAT and IEND.
// The card's loader wants nothing else, so the chunks are written here directly with zlib.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace paint {

// rgb holds width * height * 3 bytes, row by row.
std::vector<std::uint8_t> png_encode_rgb(int width, int height, std::span<const std::uint8_t> rgb);
// rgba holds width * height * 4 bytes, row by row; alpha is straight, not premultiplied.
std::vector<std::uint8_t> png_encode_rgba(int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace paint
