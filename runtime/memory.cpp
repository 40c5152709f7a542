// Memory blocks: every block stays with the service until memory_release_all.
#include "runtime/memory.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "runtime/ahead.h"
#include "runtime/services.h"

namespace {
std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
AllocationHook allocation_hook;
}  // namespace

std::uint8_t* memory_allocate(int size) {
  if (size <= 0) return nullptr;
  try {
    memory_may_fail("memory", -1, static_cast<std::size_t>(size));
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
    if (!block) return nullptr;
    blocks.push_back(std::move(block));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return blocks.back().get();
}

void memory_release_all() {
  blocks.clear();
  service_released("memory");
}

void memory_set_allocation_hook(AllocationHook hook) { allocation_hook = std::move(hook); }

bool memory_may_allocate(const char* service, int object, std::size_t bytes) {
  // Work done ahead keeps its requests for the main thread, which answers them when it takes the
  // work (ahead.h).
  if (bool granted = false; ahead_request(AllocationRequest{service, object, bytes}, granted)) return granted;
  return !allocation_hook || allocation_hook(AllocationRequest{service, object, bytes});
}

void memory_may_fail(const char* service, int object, std::size_t bytes) {
  if (!memory_may_allocate(service, object, bytes)) throw std::bad_alloc();
}
