// Writing a payload as a text-encoded data block: 12 bits of payload in every UTF-16 character,
// the characters cut into zero-terminated strings. assets/data_block.cpp reads them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/card_slot_rules.h"

// The first string of a block has 68 characters, the others at most 76.
inline constexpr std::size_t data_block_first_string = 68;
inline constexpr std::size_t data_block_string = 76;

struct DataBlock {
  std::vector<std::uint8_t> bytes;         // the strings, UTF-16 little-endian, each with its zero unit
  std::vector<std::size_t> string_lengths;  // in characters, in order
  std::size_t decoded_length = 0;           // bytes the strings decode to: the payload and its filler
};

// The characters for `payload`: two per three bytes, zero filler up to a multiple of three.
std::vector<char16_t> data_block_characters(std::span<const std::uint8_t> payload);
// The whole block for a payload of 1 to data_block_max_payload bytes; decoding it with
// last_index = payload size - 1 gives the payload back and consumes exactly its strings.
DataBlock write_data_block(std::span<const std::uint8_t> payload);
