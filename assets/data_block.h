// Decoding the text-encoded data blocks: 12 bits of payload in every UTF-16 character.
#pragma once

#include <cstdint>

inline constexpr int data_block_buffer_size = 20000;

// Decodes whole strings from the data cursor into a new 20000-byte buffer until more than
// `last_index` bytes have been produced. Null when the buffer cannot be allocated.
std::uint8_t* decode_data_block(int last_index);
