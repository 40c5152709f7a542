// The memory packer: unpacking by a registered method. LZMA is the only method the card uses.
#pragma once

#include <cstdint>

// The LZMA method's tag: "amzl" read as a 32-bit little-endian number.
inline constexpr std::uint32_t packer_lzma = 0x6C7A6D61;

void packer_init();
// Makes the LZMA method known to unpack_memory.
void packer_register_lzma();
void packer_release();

// Unpacks `source_length` bytes at `source` into at most `target_length` bytes at `target` with the
// method named by `method`. The number of bytes produced (when the target is full, or at an end
// marker), or -1: unknown method, no source, a source under 5 bytes, bad properties, invalid data,
// or a stream that runs out before either stopping point. The target keeps what was produced.
int unpack_memory(const std::uint8_t* source, int source_length, std::uint8_t* target, int target_length,
                  std::uint32_t method);
