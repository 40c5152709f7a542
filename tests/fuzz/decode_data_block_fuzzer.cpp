// Fuzzes decode_data_block over arbitrary data areas. The input's first two bytes are the
// last index (signed 16-bit, little-endian: the buffer's 20000 bytes and negative values are
// both in reach), the next two the label; the rest is the area, copied to a heap block of exactly
// its size so AddressSanitizer sees any read past its end (and any write past the 20000-byte
// buffer, which is a heap block too).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "assets/data_block.h"
#include "runtime/data.h"
#include "runtime/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int last_index = static_cast<std::int16_t>(data[0] | (data[1] << 8));
  const std::size_t label = data[2] | (data[3] << 8);
  const std::size_t area_size = size - 4;
  std::unique_ptr<std::uint8_t[]> area(new std::uint8_t[area_size == 0 ? 1 : area_size]);
  for (std::size_t i = 0; i < area_size; ++i) area[i] = data[4 + i];

  data_set_area({area.get(), area_size});
  data_restore(label);
  const std::uint8_t* buffer = decode_data_block(last_index);

  // What must hold whatever the input: a buffer; the cursor either left at the label (nothing
  // read) or within the area; nothing written when no string may be read.
  if (buffer == nullptr) __builtin_trap();
  if (data_cursor() != label && data_cursor() > area_size) __builtin_trap();
  if (last_index < 0) {
    for (int i = 0; i < data_block_buffer_size; ++i)
      if (buffer[i] != 0) __builtin_trap();
  }
  memory_release_all();
  return 0;
}
