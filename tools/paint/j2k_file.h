// Encodes an 8-bit RGB picture as a raw JPEG 2000 codestream with OpenJPEG (irreversible 9/7).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace paint {

// Encodes with one quality layer whose rate aims at target_bytes; the codestream comes out
// somewhat under the target. Throws on an OpenJPEG failure.
std::vector<std::uint8_t> j2k_encode_rgb(int width, int height, std::span<const std::uint8_t> rgb,
                                         std::size_t target_bytes);

// Shrinks the target until the codestream fits in max_bytes.
std::vector<std::uint8_t> j2k_encode_rgb_within(int width, int height, std::span<const std::uint8_t> rgb,
                                                std::size_t target_bytes, std::size_t max_bytes);

}  // namespace paint
