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

// The data cursor over the program's data area, as decode_data_block reads it.
struct ProgramCursor {
  bool at_end() const { return data_at_end(); }
  std::u16string read_string() const { return data_read_string(); }
};

// A cursor of its own over an area given to it, read as the data cursor reads the program's: each
// string up to its zero unit, nothing read past the area's end.
struct AreaCursor {
  std::span<const std::uint8_t> area;
  std::size_t at = 0;

  bool at_end() const { return data_end_at(area, at); }
  std::u16string read_string() { return data_string_at(area, at); }
};

// Decodes from `cursor` into `buffer`, data_block_buffer_size bytes, all 0.
template <class Cursor>
void decode_into(std::uint8_t* buffer, int last_index, Cursor& cursor) {
  int offset = 0;
  while (offset <= last_index && offset < data_block_buffer_size && !cursor.at_end()) {
    const std::u16string s = cursor.read_string();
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
  ProgramCursor cursor;
  decode_into(buffer, last_index, cursor);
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
  ProgramCursor program;
  decode_into(buffer.data(), length - 1, program);
  data_restore(cursor);
  buffer.resize(std::min(static_cast<std::size_t>(length), buffer.size()));
  return buffer;
}

std::vector<std::uint8_t> data_block_payload(std::span<const std::uint8_t> area, std::size_t label, int length) {
  std::vector<std::uint8_t> buffer(data_block_buffer_size, 0);
  if (length <= 0) return {};
  AreaCursor cursor{area, label};
  decode_into(buffer.data(), length - 1, cursor);
  buffer.resize(std::min(static_cast<std::size_t>(length), buffer.size()));
  return buffer;
}
