// Memory blocks: zero-filled blocks owned by the memory service and released all at once.
#pragma once

#include <cstdint>

// A new block of `size` bytes, all 0; null for a size of 0 or less or when memory is exhausted.
std::uint8_t* memory_allocate(int size);
// Releases every block still allocated.
void memory_release_all();
