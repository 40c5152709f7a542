// The rules a card's data keeps: one list for the build step that writes the data and for the
// reader that takes it from a slot, whose bytes anyone may have edited. Each picture's format and
// size is read from its header (no pixel decoded), each payload and the tune have their sizes, and
// each word its bounds in bytes and characters, set before any is measured. A check gives nothing
// when the bytes keep the rule, else one line saying what breaks it (the build step puts the
// file's name before it).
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
// The most payload one block carries: the decoder's buffer holds 20000 bytes, made 3 at a time.
inline constexpr std::size_t data_block_max_payload = 19998;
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
inline constexpr PngRule flake_sheet_rule{
    .what = "flake sheet", .width = flake_sheet_width, .height = flake_sheet_height};
inline constexpr PngRule banner_rule{.what = "banner", .width = banner_width, .height = banner_height};
inline constexpr PngRule icon_rule{.what = "icon", .max_side = icon_max_side};

// A word holds at most one character for each pixel of its room, and so at most four bytes (UTF-8's
// longest character) for each: no character the card sets in 30 points or more moves the pen by
// less than a pixel, short of marks set over another, so the bound keeps every greeting and bounds
// the work of measuring one.
constexpr std::size_t word_max_characters(int room) { return room > 0 ? static_cast<std::size_t>(room) : 0; }
constexpr std::size_t word_max_bytes(int room) { return 4 * word_max_characters(room); }

// A payload that goes into a data block: 1 to data_block_max_payload bytes.
std::optional<std::string> block_payload_problem(std::string_view what, std::size_t size);
// The module as it is before packing: 1 to module_max_length bytes.
std::optional<std::string> module_length_problem(std::size_t size);
// The background: a JPEG 2000 codestream of 3 or 4 components, a PNG or a BMP file, 800 x 600.
std::optional<std::string> background_problem(std::span<const std::uint8_t> bytes);
// A plain PNG as its chunks and header say: exactly IHDR, one IDAT, IEND; 8-bit RGB (colour type
// 2), not interlaced; the size of `rule`. Whether its IDAT decodes is not asked here.
std::optional<std::string> plain_png_problem(std::span<const std::uint8_t> bytes, const PngRule& rule);
// A word for a room `room` pixels wide: UTF-8, within word_max_bytes and word_max_characters.
std::optional<std::string> word_bounds_problem(std::string_view word, int room);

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
