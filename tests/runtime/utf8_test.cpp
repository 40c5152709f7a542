// UTF-8 decoding: each well-formed sequence gives its character; every malformed byte (overlong
// forms, surrogates, values past U+10FFFF, a sequence cut short or broken) gives U+FFFD alone and
// decoding goes on at the next byte. Inputs lie in heap blocks of their exact size, so that
// AddressSanitizer sees a read past the end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/utf8.h"

namespace {

struct Exact {
  explicit Exact(const std::string& text) : size(text.size()), bytes(new char[text.size()]) {
    std::memcpy(bytes.get(), text.data(), size);
  }
  std::string_view view() const { return {bytes.get(), size}; }
  std::size_t size;
  std::unique_ptr<char[]> bytes;
};

struct Case {
  const char* name;
  std::string text;
  char32_t code_point;
  std::size_t length;
  bool valid;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

const Case cases[] = {
    {"ascii", "A", U'A', 1, true},
    {"two_bytes", "\xC3\xA9", 0xE9, 2, true},
    {"three_bytes", "\xE2\x82\xAC", 0x20AC, 3, true},
    {"four_bytes", "\xF0\x9F\x8E\x84", 0x1F384, 4, true},
    {"last_character", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    // Each bound of the table, from the inside: the first and last character of each length, the
    // last before the surrogates and the first after them.
    {"first_of_two", "\xC2\x80", 0x80, 2, true},
    {"last_of_two", "\xDF\xBF", 0x7FF, 2, true},
    {"first_of_three", "\xE0\xA0\x80", 0x800, 3, true},
    {"last_before_surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
    {"first_after_surrogates", "\xEE\x80\x80", 0xE000, 3, true},
    {"first_of_four", "\xF0\x90\x80\x80", 0x10000, 4, true},
    {"overlong_two", "\xC0\x80", utf8_replacement, 1, false},
    {"overlong_two_largest", "\xC1\xBF", utf8_replacement, 1, false},
    {"overlong_three_largest", "\xE0\x9F\xBF", utf8_replacement, 1, false},
    {"overlong_four_largest", "\xF0\x8F\xBF\xBF", utf8_replacement, 1, false},
    {"overlong_three", "\xE0\x80\xAF", utf8_replacement, 1, false},
    {"overlong_four", "\xF0\x80\x80\xAF", utf8_replacement, 1, false},
    {"surrogate", "\xED\xA0\x80", utf8_replacement, 1, false},
    {"past_10ffff", "\xF4\x90\x80\x80", utf8_replacement, 1, false},
    {"lead_f5", "\xF5\x80\x80\x80", utf8_replacement, 1, false},
    {"cut_short_at_the_end", "\xE2\x82", utf8_replacement, 1, false},
    {"four_cut_short", "\xF0\x9F\x8E", utf8_replacement, 1, false},
    {"lone_continuation", "\x80", utf8_replacement, 1, false},
    {"latin1_e_acute", "\xE9", utf8_replacement, 1, false},
    {"broken_continuation", "\xE2\x28\xA1", utf8_replacement, 1, false},
    {"ff", "\xFF", utf8_replacement, 1, false},
};

class Utf8 : public testing::TestWithParam<Case> {};

TEST_P(Utf8, DecodesTheFirstCharacter) {
  const Case& c = GetParam();
  const Exact text(c.text);
  const Utf8Char got = utf8_next(text.view(), 0);
  EXPECT_EQ(static_cast<unsigned>(got.code_point), static_cast<unsigned>(c.code_point));
  EXPECT_EQ(got.length, c.length);
  EXPECT_EQ(got.valid, c.valid);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Utf8, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Utf8Walk, AMalformedByteStandsAloneAndDecodingGoesOn) {
  const Exact text("a\xE2\x82" "b\xC3\xA9\xF0");
  std::vector<char32_t> got;
  for (std::size_t at = 0; at < text.size;) {
    const Utf8Char c = utf8_next(text.view(), at);
    got.push_back(c.code_point);
    at += c.length;
  }
  EXPECT_EQ(got, (std::vector<char32_t>{U'a', utf8_replacement, utf8_replacement, U'b', 0xE9, utf8_replacement}));
}

}  // namespace
