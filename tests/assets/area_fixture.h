// Data areas for the decoder tests, each held in a heap block of exactly its size so that
// AddressSanitizer reports any read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class HeapArea {
 public:
  explicit HeapArea(std::span<const std::uint8_t> bytes)
      : size_(bytes.size()), bytes_(new std::uint8_t[bytes.empty() ? 1 : bytes.size()]) {
    std::copy(bytes.begin(), bytes.end(), bytes_.get());
  }
  std::span<const std::uint8_t> span() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> bytes_;
};

// The strings as the data area stores them: UTF-16 little-endian, each followed by a zero unit
// unless `terminate_last` is false.
inline std::vector<std::uint8_t> area_bytes(const std::vector<std::u16string>& strings, bool terminate_last = true) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    for (char16_t unit : strings[i]) {
      out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    if (terminate_last || i + 1 < strings.size()) out.insert(out.end(), {0, 0});
  }
  return out;
}
