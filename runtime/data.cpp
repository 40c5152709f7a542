// The data cursor over the embedded data area. Strings are 16-bit little-endian code units, each
// ending in a zero unit. Reading stops at the end of the area, so damaged data (no terminator, a
// label past the end, an odd trailing byte) never reads outside it.
#include "runtime/data.h"

namespace {
std::span<const std::uint8_t> area;
std::size_t cursor = 0;
}  // namespace

void data_set_area(std::span<const std::uint8_t> bytes) {
  area = bytes;
  cursor = 0;
}

void data_restore(std::size_t label) { cursor = label; }

std::size_t data_cursor() { return cursor; }

std::u16string data_read_string() {
  std::u16string s;
  while (cursor <= area.size() && area.size() - cursor >= 2) {
    const char16_t unit = static_cast<char16_t>(area[cursor] | (area[cursor + 1] << 8));
    cursor += 2;
    if (unit == 0) return s;
    s.push_back(unit);
  }
  // No terminator before the end: the cursor stays at the end of the area.
  cursor = area.size();
  return s;
}

bool data_at_end() { return cursor >= area.size() || area.size() - cursor < 2; }
