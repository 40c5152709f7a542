// The start-up's heap rule on glibc (see startup_heap.h); without glibc no option is taken and
// nothing is done.
#include "runtime/platform/startup_heap.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {
namespace {

// Blocks up to this size come from the heap during the start-up and after it (glibc's own rule
// would move its threshold up the same way after the first large block is freed).
constexpr int startup_mmap_threshold = 32 << 20;
// Free memory at the heap's top is kept up to this size, twice the mmap threshold, as glibc's own
// rule would keep it.
constexpr int startup_trim_threshold = 64 << 20;

}  // namespace

bool heap_option_set(HeapOption option, int value) {
#if defined(__GLIBC__)
  const int name = option == HeapOption::mmap_threshold   ? M_MMAP_THRESHOLD
                   : option == HeapOption::trim_threshold ? M_TRIM_THRESHOLD
                                                          : M_ARENA_MAX;
  return mallopt(name, value) == 1;
#else
  (void)option;
  (void)value;
  return false;
#endif
}

PageSpan pages_inside(std::uintptr_t address, std::size_t bytes, std::size_t page_size) {
  if (page_size == 0) return {};
  const std::uintptr_t start = (address + page_size - 1) / page_size * page_size;
  const std::uintptr_t end = (address + bytes) / page_size * page_size;
  if (start < address || end <= start) return {};  // no whole page, or past the address space
  return {start, end - start};
}

std::vector<Mapping> mappings_parse(std::string_view smaps) {
  std::vector<Mapping> out;
  std::istringstream in{std::string(smaps)};
  std::string line;
  while (std::getline(in, line)) {
    // A mapping's line: "start-end perms offset dev inode [path]"; its fields follow, "Name: value".
    unsigned long long start = 0, end = 0;
    char perms[8] = {};
    int used = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &start, &end, perms, &used) >= 3 && used > 0) {
      Mapping m;
      m.start = static_cast<std::uintptr_t>(start);
      m.end = static_cast<std::uintptr_t>(end);
      m.writable = perms[1] == 'w';
      m.path = line.substr(static_cast<std::size_t>(used));
      out.push_back(m);
      continue;
    }
    unsigned long long kb = 0;
    if (!out.empty() && std::sscanf(line.c_str(), "Anonymous: %llu kB", &kb) == 1) {
      out.back().anonymous_kb = static_cast<std::size_t>(kb);
    }
  }
  return out;
}

std::vector<Mapping> library_mappings(const std::vector<Mapping>& mappings, std::span<const std::string_view> names) {
  std::vector<Mapping> out;
  for (const Mapping& m : mappings) {
    if (m.writable || m.anonymous_kb != 0 || m.path.empty() || m.path[0] != '/') continue;
    const std::string_view file = std::string_view(m.path).substr(m.path.rfind('/') + 1);
    for (const std::string_view name : names) {
      if (!name.empty() && file.substr(0, name.size()) == name) {
        out.push_back(m);
        break;
      }
    }
  }
  return out;
}

std::size_t libraries_let_go(std::span<const std::string_view> names) {
#if defined(__linux__)
  std::ifstream file("/proc/self/smaps");
  if (!file) return 0;
  std::ostringstream text;
  text << file.rdbuf();
  std::size_t bytes = 0;
  for (const Mapping& m : library_mappings(mappings_parse(text.str()), names)) {
    if (madvise(reinterpret_cast<void*>(m.start), m.end - m.start, MADV_DONTNEED) == 0) bytes += m.end - m.start;
  }
  return bytes;
#else
  (void)names;
  return 0;
#endif
}

void StartupHeap::begin() {
  kept_ = set_(HeapOption::mmap_threshold, startup_mmap_threshold) &&
          set_(HeapOption::trim_threshold, startup_trim_threshold);
  if (kept_) set_(HeapOption::arena_max, 1);
}

bool StartupHeap::populate(std::size_t bytes, std::size_t page_size) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  if (!kept_) return false;
  void* block = std::malloc(bytes);
  if (block == nullptr) return false;
  const PageSpan pages = pages_inside(reinterpret_cast<std::uintptr_t>(block), bytes, page_size);
  const bool populated =
      pages.length > 0 && madvise(reinterpret_cast<void*>(pages.start), pages.length, MADV_POPULATE_WRITE) == 0;
  std::free(block);
  return populated;
#else
  (void)bytes;
  (void)page_size;
  return false;
#endif
}

void StartupHeap::end() {
  if (!kept_) return;
  kept_ = false;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace platform
