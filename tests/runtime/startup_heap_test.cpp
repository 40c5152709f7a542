// The heap during the start-up on Linux: the whole pages a populating call may cover for pages of
// any size, the allocator's refusal stopping everything after it (through a setter that refuses
// at will), and, with glibc's own allocator, a populated heap that the next block takes without a
// fault a page; the libraries' mappings whose pages may go, and their pages let go of for real.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/platform/startup_heap.h"

namespace {

using platform::HeapOption;
using platform::PageSpan;
using platform::StartupHeap;

struct SpanCase {
  const char* name;
  std::uintptr_t address;
  std::size_t bytes;
  std::size_t page_size;
  bool whole_page_inside;
};

// Addresses as malloc gives them (16-byte aligned, not page aligned), on 4, 16 and 64 KiB pages.
const SpanCase span_cases[] = {
    {"12 MB on 4 KiB pages", 0x7f0000003010, 12 << 20, 4096, true},
    {"12 MB on 16 KiB pages", 0x7f0000003010, 12 << 20, 16384, true},
    {"12 MB on 64 KiB pages", 0x7f0000003010, 12 << 20, 65536, true},
    {"one aligned page", 0x7f0000004000, 4096, 4096, true},
    {"a page's worth, unaligned", 0x7f0000004010, 4096, 4096, false},
    {"less than a page", 0x7f0000004010, 2048, 4096, false},
    {"64 KiB, unaligned, on 64 KiB pages", 0x7f0000010010, 65536, 65536, false},
    {"nothing", 0x7f0000004000, 0, 4096, false},
};

TEST(StartupHeap, PagesInsideAreWholePagesOfTheGivenSizeAndMissNoWholePage) {
  for (const SpanCase& c : span_cases) {
    SCOPED_TRACE(testing::Message() << c.name << ": address 0x" << std::hex << c.address << std::dec << ", " << c.bytes
                                    << " bytes, pages of " << c.page_size);
    const PageSpan span = platform::pages_inside(c.address, c.bytes, c.page_size);
    if (!c.whole_page_inside) {
      EXPECT_EQ(span.length, 0u);
      continue;
    }
    ASSERT_GT(span.length, 0u);
    EXPECT_EQ(span.start % c.page_size, 0u) << "start 0x" << std::hex << span.start;
    EXPECT_EQ(span.length % c.page_size, 0u) << "length " << span.length;
    EXPECT_GE(span.start, c.address);
    EXPECT_LE(span.start + span.length, c.address + c.bytes);
    // Less than a page is left out at either end.
    EXPECT_LT(span.start - c.address, c.page_size);
    EXPECT_LT(c.address + c.bytes - (span.start + span.length), c.page_size);
  }
}

// The options the heap set, in order; `refused` (if any) is not taken.
struct SetCall {
  HeapOption option;
  int value;
};
std::vector<SetCall> set_calls;
HeapOption refused_option = HeapOption::mmap_threshold;
bool refusing = false;

bool fake_set(HeapOption option, int value) {
  set_calls.push_back({option, value});
  return !(refusing && option == refused_option);
}

struct RefusalCase {
  const char* name;
  bool refusing;
  HeapOption refused;
  bool kept;
  std::vector<HeapOption> options;  // set through begin, populate and end
};

const RefusalCase refusal_cases[] = {
    {"every option taken", false, HeapOption::mmap_threshold, true,
     {HeapOption::mmap_threshold, HeapOption::trim_threshold, HeapOption::arena_max}},
    // One heap for every thread is a matter of memory only: the start-up's rule stands without it.
    {"one heap refused", true, HeapOption::arena_max, true,
     {HeapOption::mmap_threshold, HeapOption::trim_threshold, HeapOption::arena_max}},
    // 32-bit glibc before 2.35, or AddressSanitizer's allocator: the mmap threshold is refused,
    // and the trim threshold, which would switch glibc's own thresholds off for the run, is never set.
    {"mmap threshold refused", true, HeapOption::mmap_threshold, false, {HeapOption::mmap_threshold}},
    {"trim threshold refused", true, HeapOption::trim_threshold, false,
     {HeapOption::mmap_threshold, HeapOption::trim_threshold}},
};

TEST(StartupHeap, ARefusedOptionStopsEverythingAfterIt) {
  const auto page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (const RefusalCase& c : refusal_cases) {
    SCOPED_TRACE(c.name);
    set_calls.clear();
    refusing = c.refusing;
    refused_option = c.refused;
    StartupHeap heap(fake_set);
    heap.begin();
    EXPECT_EQ(heap.kept(), c.kept);
    const bool populated = heap.populate(1 << 20, page_size);
    heap.end();
    if (!c.kept) {
      EXPECT_FALSE(populated);
    }
    std::vector<HeapOption> options;
    for (const SetCall& s : set_calls) options.push_back(s.option);
    EXPECT_EQ(options, c.options);
    // The heap keeps free memory at its top up to twice its mmap threshold, for the whole run.
    if (c.kept) {
      ASSERT_GE(set_calls.size(), 2u);
      EXPECT_EQ(set_calls[1].value, 2 * set_calls[0].value);
    }
  }
  refusing = false;
}

// Whether this kernel populates a mapping on request.
bool kernel_populates(std::size_t page_size) {
#if defined(MADV_POPULATE_WRITE)
  void* pages = mmap(nullptr, page_size * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return false;
  const bool populated = madvise(pages, page_size * 4, MADV_POPULATE_WRITE) == 0;
  munmap(pages, page_size * 4);
  return populated;
#else
  (void)page_size;
  return false;
#endif
}

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(StartupHeap, APopulatedHeapGivesTheNextBlockWithoutAFaultAPage) {
  StartupHeap heap;
  heap.begin();
  if (!heap.kept()) GTEST_SKIP() << "this allocator takes no thresholds (a sanitizer's, or not glibc)";
  const auto page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  constexpr std::size_t bytes = 12 << 20;
  if (!kernel_populates(page_size)) {
    heap.end();
    GTEST_SKIP() << "the kernel does not populate on request (MADV_POPULATE_WRITE: Linux 5.14 and later)";
  }
  ASSERT_TRUE(heap.populate(bytes, page_size));
  const long before = minor_faults();
  void* block = std::malloc(bytes);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, bytes);
  asm volatile("" : : "r"(block) : "memory");  // the writes happen: the compiler may not drop them
  const long faults = minor_faults() - before;
  std::free(block);
  heap.end();
  // Unpopulated, each of the block's pages faults once when first written.
  const std::size_t pages = bytes / page_size;
  EXPECT_LT(faults, static_cast<long>(pages / 16)) << faults << " faults for " << pages << " pages";
}

// A block a thread frees during the start-up is where the main thread's next block of that size
// goes (give or take the small blocks made meanwhile): one heap for every thread. In a heap of the
// thread's own it would stay there, beside the main thread's.
TEST(StartupHeap, WhatAThreadFreesIsTheMainThreadsNextBlock) {
  StartupHeap heap;
  heap.begin();
  if (!heap.kept()) GTEST_SKIP() << "this allocator takes no thresholds (a sanitizer's, or not glibc)";
  constexpr std::size_t bytes = 4 << 20;  // below the start-up's mmap threshold
  std::uintptr_t at = 0;
  std::thread worker([&at] {
    void* block = std::malloc(bytes);
    if (block != nullptr) std::memset(block, 1, bytes);
    at = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
  });
  worker.join();
  void* next = std::malloc(bytes);
  const auto next_at = reinterpret_cast<std::uintptr_t>(next);
  std::free(next);
  heap.end();
  ASSERT_NE(at, 0u);
  EXPECT_LT(next_at > at ? next_at - at : at - next_at, bytes) << std::hex << at << " freed, then " << next_at;
}

// A piece of /proc/self/smaps: only read-only mappings of a named library holding nothing but the
// file's pages may go.
const char smaps_sample[] =
    "7f0000000000-7f0000010000 r--p 00000000 fe:01 100 /usr/lib/x86_64-linux-gnu/libopenjp2.so.2.5.0\n"
    "Size:                 64 kB\n"
    "Rss:                  64 kB\n"
    "Anonymous:             0 kB\n"
    "AnonHugePages:         0 kB\n"
    "7f0000010000-7f0000050000 r-xp 00010000 fe:01 100 /usr/lib/x86_64-linux-gnu/libopenjp2.so.2.5.0\n"
    "Anonymous:             0 kB\n"
    "7f0000050000-7f0000054000 r--p 00050000 fe:01 100 /usr/lib/x86_64-linux-gnu/libopenjp2.so.2.5.0\n"
    "Anonymous:             8 kB\n"
    "7f0000054000-7f0000055000 rw-p 00054000 fe:01 100 /usr/lib/x86_64-linux-gnu/libopenjp2.so.2.5.0\n"
    "Anonymous:             0 kB\n"
    "7f0000060000-7f0000070000 r-xp 00000000 fe:01 101 /usr/lib/x86_64-linux-gnu/libz.so.1.2.13\n"
    "Anonymous:             0 kB\n"
    "7f0000070000-7f0000080000 r-xp 00000000 fe:01 102 /opt/libopenjp2.so.d/libz.so.1\n"
    "Anonymous:             0 kB\n"
    "7f0000080000-7f0000090000 rw-p 00000000 00:00 0 \n"
    "Anonymous:            64 kB\n"
    "7f00000a0000-7f00000b0000 r-xp 00000000 fe:01 103 /usr/lib/x86_64-linux-gnu/libfreetype.so.6.18.3\n"
    "Anonymous:             0 kB\n"
    "7f00000b0000-7f00000c0000 r--p 00000000 00:00 0 [vvar]\n"
    "Anonymous:             0 kB\n";

TEST(StartupLibraries, OnlyReadOnlyMappingsOfANamedLibraryWithNothingOfTheirOwnGo) {
  const std::vector<platform::Mapping> all = platform::mappings_parse(smaps_sample);
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[6].path, "");
  EXPECT_EQ(all[2].anonymous_kb, 8u);
  EXPECT_TRUE(all[3].writable);
  constexpr std::string_view names[] = {"libopenjp2.so", "libfreetype.so"};
  const std::vector<platform::Mapping> go = platform::library_mappings(all, names);
  std::vector<std::uintptr_t> starts;
  for (const platform::Mapping& m : go) starts.push_back(m.start);
  // The first two of libopenjp2's four mappings and libfreetype's code; not libopenjp2's
  // relocated data, nor its writable data, nor libz (even in a folder named like the library),
  // nor the anonymous and the kernel's mappings.
  EXPECT_EQ(starts, (std::vector<std::uintptr_t>{0x7f0000000000, 0x7f0000010000, 0x7f00000a0000}));
  EXPECT_EQ(go[0].end, 0x7f0000010000u);
}

// The resident kB of this process's mapping at `at`, from /proc/self/smaps.
long resident_kb(const void* at) {
  std::ifstream file("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(file, line)) {
    unsigned long long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &end) == 2) {
      const auto a = reinterpret_cast<std::uintptr_t>(at);
      inside = a >= start && a < end;
      continue;
    }
    long kb = 0;
    if (inside && std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) return kb;
  }
  return -1;
}

// A "library" of this test's own: a file mapped read-only, read in full, then let go of by its
// name: none of its pages stays resident and every byte reads the same again. A writable private
// mapping of it under the same name, one page written, keeps that page.
TEST(StartupLibraries, PagesLetGoOfComeBackFromTheFileUnchanged) {
  const long page = sysconf(_SC_PAGESIZE);
  ASSERT_GT(page, 0);
  const std::size_t bytes = static_cast<std::size_t>(page) * 16;
  char folder[] = "/tmp/startup_libraries_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/libsnowcard_probe.so.1";
  std::vector<char> content(bytes);
  for (std::size_t i = 0; i < bytes; ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(bytes));
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* code = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  close(fd);
  ASSERT_NE(code, MAP_FAILED);
  ASSERT_NE(data, MAP_FAILED);
  auto* read = static_cast<const volatile char*>(code);
  long sum = 0;
  for (std::size_t i = 0; i < bytes; i += static_cast<std::size_t>(page)) sum += read[i];
  static_cast<char*>(data)[5] = 'x';
  EXPECT_EQ(resident_kb(code), static_cast<long>(bytes / 1024)) << sum;

  constexpr std::string_view names[] = {"libsnowcard_probe.so"};
  EXPECT_EQ(platform::libraries_let_go(names), bytes);
  EXPECT_EQ(resident_kb(code), 0);
  EXPECT_EQ(std::memcmp(code, content.data(), bytes), 0);
  EXPECT_EQ(static_cast<char*>(data)[5], 'x');
  munmap(code, bytes);
  munmap(data, bytes);
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
