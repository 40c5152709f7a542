// The build-time rules every asset of a card must keep: the rules of a card's data
// (assets/card_slot_rules.h), each line naming the file. Each check returns nothing when the file
// keeps its rules, else one line naming the file, the rule and the figure that breaks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets/card_slot_rules.h"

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
