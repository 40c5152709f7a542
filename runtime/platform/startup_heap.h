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
#pragma once

#include <cstddef>
#include <cstdint>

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
