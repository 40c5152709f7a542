// The build-time rules every asset of a card must keep. Each check returns nothing when the file
// keeps its rules, else one line naming the file, the rule and the figure that breaks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/card_layout.h"

// The background must be 800 x 600: the frame loop centres it by those figures.
inline constexpr int background_width = picture_width;
inline constexpr int background_height = picture_height;
// The module is unpacked into the background's 20000-byte decode buffer.
inline constexpr std::size_t module_max_length = 20000;
inline constexpr int icon_max_side = 256;

struct PictureSize {
  int width = 0;
  int height = 0;
};

// What a plain PNG must be: exact size, or (for the icon) any size up to the maximum.
struct PngRule {
  std::string_view what;  // "flake sheet", "banner", "icon"
  int width = 0;          // exact width and height; 0 for "up to max_side"
  int height = 0;
  int max_side = 0;
};

// A payload that goes into a data block: 1 to 19998 bytes.
std::optional<std::string> check_block_payload(std::string_view file, std::string_view what, std::size_t size);
// The module as it is before packing: 1 to 20000 bytes.
std::optional<std::string> check_module_length(std::string_view file, std::size_t size);
// The background: a JPEG 2000 codestream of 3 or 4 components, a PNG or a BMP file, 800 x 600.
std::optional<std::string> check_background_picture(std::string_view file, std::span<const std::uint8_t> bytes);
// A plain PNG: exactly IHDR, one IDAT, IEND; 8-bit RGB (colour type 2), not interlaced; the size
// of `rule`; and it must decode.
std::optional<std::string> check_plain_png(std::string_view file, std::span<const std::uint8_t> bytes,
                                           const PngRule& rule);

// The picture size a background header states, or why it cannot be read.
struct BackgroundHeader {
  std::optional<PictureSize> size;
  std::string problem;  // set when size is empty
};
BackgroundHeader read_background_header(std::span<const std::uint8_t> bytes);

// One chunk of a PNG file: its four-letter type (an unprintable byte shown as '?') and its data.
struct PngChunk {
  std::string type;
  std::span<const std::uint8_t> data;
};
// The chunks of a PNG file in order, up to IEND. `problem` says why the walk stopped before IEND
// (a chunk running past the end of the file, no IEND); `trailing` counts the bytes after IEND.
struct PngChunkList {
  std::vector<PngChunk> chunks;
  std::string problem;
  std::size_t trailing = 0;
};
PngChunkList read_png_chunks(std::span<const std::uint8_t> png);
