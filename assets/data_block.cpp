// The data-block decoder. Two characters a, b (low 12 bits each) give three bytes:
// a >> 4, (a & 0xF) << 4 | (b & 0xF), b >> 4. The bound is tested only before each string, so
// whole strings are consumed; bytes that would land past the buffer are dropped (the offset
// stops counting there, so no string is long enough to overflow it), and the decoder stops
// reading once the buffer is full or the data area is used up.
#include "assets/data_block.h"

#include <algorithm>
#include <new>
#include <string>

#include "runtime/data.h"
#include "runtime/memory.h"

namespace {

// Decodes from the data cursor into `buffer`, data_block_buffer_size bytes, all 0.
void decode_into(std::uint8_t* buffer, int last_index) {
  int offset = 0;
  while (offset <= last_index && offset < data_block_buffer_size && !data_at_end()) {
    const std::u16string s = data_read_string();
    for (std::size_t p = 0; p < s.size() && offset < data_block_buffer_size; p += 2) {
      const unsigned a = s[p] & 0x0FFFu;
      const unsigned b = p + 1 < s.size() ? (s[p + 1] & 0x0FFFu) : 0u;
      const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(a >> 4),
                                     static_cast<std::uint8_t>(((a & 0x0F) << 4) | (b & 0x0F)),
                                     static_cast<std::uint8_t>(b >> 4)};
      for (std::uint8_t byte : bytes) {
        if (offset < data_block_buffer_size) buffer[offset++] = byte;
      }
    }
  }
}

}  // namespace

std::uint8_t* decode_data_block(int last_index) {
  std::uint8_t* buffer = memory_allocate(data_block_buffer_size);
  if (buffer == nullptr) return nullptr;
  decode_into(buffer, last_index);
  return buffer;
}

std::vector<std::uint8_t> data_block_copy(std::size_t label, int length) {
  if (length <= 0) return {};
  const std::size_t cursor = data_cursor();
  std::vector<std::uint8_t> buffer;
  try {
    buffer.assign(data_block_buffer_size, 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
  data_restore(label);
  decode_into(buffer.data(), length - 1);
  data_restore(cursor);
  buffer.resize(std::min(static_cast<std::size_t>(length), buffer.size()));
  return buffer;
}
