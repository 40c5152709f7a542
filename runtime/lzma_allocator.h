// The LZMA SDK's allocator interface over malloc and free, for the runtime's unpacker, the build
// step's packer and their tests. The SDK takes it by non-const pointer, hence a variable.
#pragma once

#include <cstdlib>

#include <lzma/Types.h>

inline void* lzma_allocate(void*, size_t size) { return std::malloc(size); }
inline void lzma_free(void*, void* address) { std::free(address); }
inline ISzAlloc lzma_allocator = {lzma_allocate, lzma_free};
