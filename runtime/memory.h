// Memory blocks: zero-filled blocks owned by the memory service and released all at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// A new block of `size` bytes, all 0; null for a size of 0 or less or when memory is exhausted.
std::uint8_t* memory_allocate(int size);
// Releases every block still allocated.
void memory_release_all();

// Running out of memory on demand. Every allocation the runtime makes for one of its objects (a
// memory block, a sprite's pixels, an image, a text's coverage, a texture) calls
// memory_may_fail first, inside the try block that catches the system's own std::bad_alloc; when
// the installed hook refuses the request, memory_may_fail throws std::bad_alloc, so the object
// takes exactly the path it takes when memory really runs out. Tests install the hook; without
// one nothing is refused. The hook is the main thread's: a thread working ahead for it keeps its
// requests for it instead (runtime/ahead.h).
struct AllocationRequest {
  const char* service;  // "memory", "sprite", "image", "font", "texture", ...
  int object;           // the object's number, -1 where it has none
  std::size_t bytes;
};
using AllocationHook = std::function<bool(const AllocationRequest& request)>;  // false: refuse
void memory_set_allocation_hook(AllocationHook hook);
void memory_may_fail(const char* service, int object, std::size_t bytes);
// The same question without the exception, for allocations made on behalf of C libraries.
bool memory_may_allocate(const char* service, int object, std::size_t bytes);
