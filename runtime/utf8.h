// UTF-8 decoding, one character at a time, for the text the fonts draw and the build step checks.
// Only well-formed sequences decode (no overlong forms, no surrogates, nothing past U+10FFFF); a
// byte that does not begin one stands for U+FFFD by itself, and decoding goes on at the next byte.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr char32_t utf8_replacement = 0xFFFD;

struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;  // bytes taken, 1 to 4
  bool valid = false;      // false: a malformed byte, read as U+FFFD
};

// The character that starts at byte `at` of `text` (at < text.size()); reads nothing past the end.
Utf8Char utf8_next(std::string_view text, std::size_t at);
