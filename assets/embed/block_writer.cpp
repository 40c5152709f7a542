// The block-writing rule: filler to a multiple of 3 bytes; bytes b0 b1 b2 become the characters
// U+5000 + (b0 << 4) + (b1 >> 4) and U+5000 + (b2 << 4) + (b1 & 0xF), so no character is zero or
// a surrogate; strings of 68, then 76, then the rest, every one of even length.
#include "assets/embed/block_writer.h"

#include <algorithm>

namespace {
constexpr unsigned character_base = 0x5000;
}

std::vector<char16_t> data_block_characters(std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  bytes.resize((bytes.size() + 2) / 3 * 3, 0);
  std::vector<char16_t> chars;
  chars.reserve(bytes.size() / 3 * 2);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    chars.push_back(static_cast<char16_t>(character_base + (b0 << 4) + (b1 >> 4)));
    chars.push_back(static_cast<char16_t>(character_base + (b2 << 4) + (b1 & 0x0F)));
  }
  return chars;
}

DataBlock write_data_block(std::span<const std::uint8_t> payload) {
  const std::vector<char16_t> chars = data_block_characters(payload);
  DataBlock block;
  block.decoded_length = chars.size() / 2 * 3;
  std::size_t next = 0;
  while (next < chars.size()) {
    const std::size_t limit = next == 0 ? data_block_first_string : data_block_string;
    const std::size_t length = std::min(limit, chars.size() - next);  // even: chars come in pairs
    block.string_lengths.push_back(length);
    for (std::size_t i = next; i < next + length; ++i) {
      block.bytes.push_back(static_cast<std::uint8_t>(chars[i] & 0xFF));
      block.bytes.push_back(static_cast<std::uint8_t>(chars[i] >> 8));
    }
    block.bytes.push_back(0);
    block.bytes.push_back(0);
    next += length;
  }
  return block;
}
