// Well-formed UTF-8 as Unicode's table of byte sequences gives it: the lead byte fixes the length
// and the range of the second byte (E0, ED, F0 and F4 narrow it to keep out overlong forms,
// surrogates and values past U+10FFFF); every further byte is 80 to BF.
#include "runtime/utf8.h"

namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Char utf8_next(std::string_view text, std::size_t at) {
  const Utf8Char malformed{utf8_replacement, 1, false};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return malformed;
  }
  if (text.size() - at < length) return malformed;
  if (byte(1) < low || byte(1) > high) return malformed;
  value = (value << 6) | (byte(1) & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    if (!continuation(byte(i))) return malformed;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  return {value, length, true};
}
