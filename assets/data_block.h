// Decoding the text-encoded data blocks: 12 bits of payload in every UTF-16 character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr int data_block_buffer_size = 20000;

// Decodes whole strings from the data cursor into a new 20000-byte buffer until more than
// `last_index` bytes have been produced. Null when the buffer cannot be allocated.
std::uint8_t* decode_data_block(int last_index);
// The first `length` bytes decode_data_block(length - 1) gives from the block at `label`, without
// moving the data cursor or taking a memory block; empty when there is no memory for them.
std::vector<std::uint8_t> data_block_copy(std::size_t label, int length);
// The same bytes from the block at `label` of `area`, read with a cursor of its own (the data
// cursor and the memory service untouched), for a reader that checks a card's data before it is
// the program's. Throws std::bad_alloc when there is no memory for them.
std::vector<std::uint8_t> data_block_payload(std::span<const std::uint8_t> area, std::size_t label, int length);
