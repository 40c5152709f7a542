// The heap during the card's start-up on glibc, for the Linux system part (system_posix.cpp). A
// new page of memory costs a fault when first written, and a fault is dear on a virtual machine
// (measured at 11.7 us a page on a 2-core VM, against 0.9 us a page for one populating call).
// Until the first picture glibc keeps freed memory for the next blocks, large ones too, instead
// of giving each back and faulting it in again (the picture decoder's planes become the sprite's
// pixels and the texture page); the pictures' heap is populated in one call before they are made;
// once the first picture is drawn, before it is presented, what is free goes back (kept over the
// first present, it stayed beside what the renderer's first present takes: 5.7 MB more at the peak,
// with the pages made at the size of what they hold). Every thread allocates from the one heap, so
// that what a thread working ahead frees (the background's decoder planes) is what the main
// thread's pictures take next: in a heap of its own it stayed beside them, 7 MB more at the peak.
// In that one heap the renderer's threads take and free large blocks every frame: the heap keeps
// free memory at its top up to twice the mmap threshold for the whole run, as glibc's own rule
// would after its first large block is freed. Given back beyond glibc's default of 128 KiB, those
// blocks were faulted in again each frame (measured: 190,000 minor faults in a 1920-frame unpaced
// run against 17,000, and 2.5 ms more CPU a frame).
// Once the start-up is over, this process's pages of the libraries only the start-up used go too:
// each page of a library's code and read-only data stays resident once used (for card A's picture
// decoders and fonts, 1.3 MB off the peak resident size under Xvfb).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class HeapOption { mmap_threshold, trim_threshold, arena_max };
// Sets one of the allocator's options; true when it took the value.
using HeapOptionSet = bool (*)(HeapOption option, int value);
// The C library's own setter: glibc's mallopt; elsewhere no value is taken.
bool heap_option_set(HeapOption option, int value);

// The whole pages inside [address, address + bytes) for pages of `page_size` bytes: `length` is 0
// when no whole page lies inside.
struct PageSpan {
  std::uintptr_t start = 0;
  std::size_t length = 0;
};
PageSpan pages_inside(std::uintptr_t address, std::size_t bytes, std::size_t page_size);

// One mapping of /proc/<pid>/smaps: its addresses, whether it may be written, how much of it is
// private pages no longer the file's (kB), and the file mapped ("" for none, or a name in brackets).
struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool writable = false;
  std::size_t anonymous_kb = 0;
  std::string path;
};
std::vector<Mapping> mappings_parse(std::string_view smaps);
// The mappings of the libraries named (a file whose name starts with one of `names`, such as
// "libopenjp2.so") that hold only the file's own pages and cannot be written: dropping their pages
// loses nothing, and a page used again comes back from the file.
std::vector<Mapping> library_mappings(const std::vector<Mapping>& mappings, std::span<const std::string_view> names);
// Lets go of this process's pages of the libraries named (Linux; elsewhere nothing is done);
// returns the bytes of the mappings let go of.
std::size_t libraries_let_go(std::span<const std::string_view> names);

class StartupHeap {
 public:
  explicit StartupHeap(HeapOptionSet set = heap_option_set) : set_(set) {}

  // Keeps freed memory in the heap for the start-up's next blocks, and has every thread allocate
  // from the one heap (glibc settles the number of heaps once, so this holds for the whole run).
  // Where the allocator refuses the first option (glibc before 2.35 takes no mmap threshold above
  // 512 KiB on 32 bits, 32 MB on 64 bits; AddressSanitizer's allocator takes none) nothing is
  // changed, and populate and end do nothing either: glibc then keeps its own self-adjusting
  // thresholds, which setting either threshold would switch off for the whole run.
  void begin();
  bool kept() const { return kept_; }
  // Writes `bytes` of heap in one call (pages of `page_size` bytes) and frees them for the
  // pictures' blocks; true when the kernel populated them.
  bool populate(std::size_t bytes, std::size_t page_size);
  // What is free now goes back at once; from now on free memory at the heap's top goes back
  // beyond the start-up's threshold.
  void end();

 private:
  HeapOptionSet set_;
  bool kept_ = false;
};

}  // namespace platform
