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

// The size the card's background is encoded for: a data block holds at most 19,998 bytes, and
// aiming at ~17 KB keeps a margin, since a codestream can come out over its target.
inline constexpr std::size_t background_target_bytes = 17'400;

// One encoding on the way to a codestream that fits: the size aimed at and the size it came to.
struct J2kTry {
  std::size_t target_bytes;
  std::size_t bytes;
};
struct J2kFit {
  std::vector<std::uint8_t> codestream;
  std::vector<J2kTry> tries;  // in order; the last is the codestream kept
};

// Lowers the target (raises the compression rate) until the codestream fits in max_bytes.
// Throws when even 1024 bytes do not fit.
J2kFit j2k_encode_rgb_within(int width, int height, std::span<const std::uint8_t> rgb, std::size_t target_bytes,
                             std::size_t max_bytes);

}  // namespace paint
