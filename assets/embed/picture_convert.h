// A card folder's own picture made into the card's background: read as PNG, JPEG or BMP, scaled
// (the same factor across and down, never stretched) to cover 800 x 600 and cut around its centre,
// then encoded as a JPEG 2000 codestream by the encoder and at the size that made the common picture.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/embed/card_message.h"
#include "runtime/image.h"

// The largest side the build step reads, as the card's own decoders do.
inline constexpr int picture_max_side = 16384;
// The most pixels it reads, as the card's JPEG 2000 decoder does: a progressive JPEG of 16384 x
// 16384 would need 1.5 GiB for libjpeg's coefficients and 768 MiB for its pixels; at 2^26 pixels
// (8192 x 8192) that is 576 MiB in all.
inline constexpr long long picture_max_pixels = 1LL << 26;

// A picture read for conversion, or why it cannot be read.
struct ReadPicture {
  std::optional<Image> image;
  std::string problem;  // set when image is empty
  bool too_large = false;  // refused on its stated size, before any pixel is read
};
// Reads by the file name's extension (.png, .jpg, .jpeg, .bmp, in any case). Transparent parts of
// a PNG come out over black, as the card's screen is behind the picture.
ReadPicture read_picture(std::string_view file, std::span<const std::uint8_t> bytes);

// Scales `source` by max(width / its width, height / its height) and keeps the width x height
// middle of the result. Each output pixel averages the source under it with a tent filter as wide
// as one output pixel (at least one source pixel), so shrinking does not alias.
Image picture_cover(const Image& source, int width, int height);

struct PictureConversion {
  std::vector<std::uint8_t> codestream;  // empty when the picture could not be made
  std::vector<CardMessage> errors;
  std::vector<CardMessage> notes;  // scaling, cutting, a lowered rate, the size reached
};
// Reads, covers 800 x 600 and encodes; the codestream holds at most `max_bytes`.
PictureConversion convert_picture(std::string_view file, std::span<const std::uint8_t> bytes, std::size_t max_bytes);
