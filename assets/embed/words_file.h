// A card folder's words.txt: two lines of UTF-8, the odd-row word and the even-row word, each
// drawn in the card's font and fitting its sprite at 96 dpi.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct GreetingWords {
  std::string happy;     // line 1: sprite 5, shown on odd music rows
  std::string holidays;  // line 2: sprite 6
};

struct WordsCheck {
  std::optional<GreetingWords> words;  // set when the file keeps every rule
  std::vector<std::string> errors;     // one line each: the file, the rule, the figure
  std::string note;                    // the words and their widths, for the build's output
};

// Reads and checks words.txt. The widths come from the card's own font service (font_load of
// "Times" at the card's size, font_rasterise), so a platform side whose text_dpi() is 96 must be
// installed; the fonts are released again before it returns.
WordsCheck check_words_file(std::string_view file, std::span<const std::uint8_t> bytes);

// `text` as the inside of a C++ string literal: printable ASCII as is (with \" and \\), every
// other byte as a three-digit octal escape.
std::string cpp_string_literal(std::string_view text);
