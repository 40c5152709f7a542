// The LZMA SDK's allocator interface over malloc and free, for the runtime's unpacker, the build
// step's packer and their tests. The SDK takes it by non-const pointer, hence a variable.
// The allocator's functions take the allocator itself first: as `void*` in the SDK's older
// versions, as `const ISzAlloc*` in its newer ones; lzma_allocator_self is whichever this SDK uses.
#pragma once

#include <cstdlib>

#include <lzma/LzmaDec.h>

namespace lzma_detail {
template <typename Function>
struct first_parameter;
template <typename Result, typename First, typename... Rest>
struct first_parameter<Result (*)(First, Rest...)> {
  using type = First;
};
}  // namespace lzma_detail
using lzma_allocator_self = lzma_detail::first_parameter<decltype(ISzAlloc::Alloc)>::type;

inline void* lzma_allocate(lzma_allocator_self, size_t size) { return std::malloc(size); }
inline void lzma_free(lzma_allocator_self, void* address) { std::free(address); }
inline ISzAlloc lzma_allocator = {lzma_allocate, lzma_free};
