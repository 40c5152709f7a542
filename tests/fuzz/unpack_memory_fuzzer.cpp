// Fuzzes unpack_memory's LZMA method. The input's first two bytes are the target length
// (little-endian, 0 to 65535), the rest the packed source (5 property bytes, then the stream).
// Source and target are heap blocks of exactly their sizes, so AddressSanitizer sees any read or
// write past either.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/packer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int target_length = data[0] | (data[1] << 8);
  const std::size_t source_length = size - 2;
  std::unique_ptr<std::uint8_t[]> source(new std::uint8_t[source_length == 0 ? 1 : source_length]);
  for (std::size_t i = 0; i < source_length; ++i) source[i] = data[2 + i];
  std::unique_ptr<std::uint8_t[]> target(new std::uint8_t[target_length == 0 ? 1 : target_length]);

  packer_init();
  packer_register_lzma();
  const int produced =
      unpack_memory(source.get(), static_cast<int>(source_length), target.get(), target_length, packer_lzma);
  // Either a failure or a count within the target.
  if (produced != -1 && (produced < 0 || produced > target_length)) __builtin_trap();
  packer_release();
  return 0;
}
