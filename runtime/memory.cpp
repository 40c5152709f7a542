// Memory blocks: every block stays with the service until memory_release_all.
#include "runtime/memory.h"

#include <memory>
#include <new>
#include <vector>

#include "runtime/services.h"

namespace {
std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
}

std::uint8_t* memory_allocate(int size) {
  if (size <= 0) return nullptr;
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]());
  if (!block) return nullptr;
  try {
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
