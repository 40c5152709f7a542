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

std::u16string data_string_at(std::span<const std::uint8_t> bytes, std::size_t& at) {
  std::u16string s;
  while (at <= bytes.size() && bytes.size() - at >= 2) {
    const char16_t unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    at += 2;
    if (unit == 0) return s;
    s.push_back(unit);
  }
  // No terminator before the end: the cursor stays at the end of the area.
  at = bytes.size();
  return s;
}

bool data_end_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return at >= bytes.size() || bytes.size() - at < 2;
}

std::u16string data_read_string() { return data_string_at(area, cursor); }

bool data_at_end() { return data_end_at(area, cursor); }
