// A card folder's words.txt: two lines of UTF-8, the odd-row word and the even-row word, each
// drawn in every face the card's targets draw them in and fitting its sprite at 96 dpi there, on
// one line or split in two.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/card_layout.h"
#include "assets/embed/card_message.h"
#include "runtime/platform/platform.h"

// Each word as the card sets it: a word split in two holds its two lines with a line feed between.
struct GreetingWords {
  std::string odd_word;   // line 1: `sprite_odd_word`, shown on odd music rows
  std::string even_word;  // line 2: `sprite_even_word`
  int odd_points = word_font_points;  // the size each is set in
  int even_points = word_font_points;
};

struct WordsCheck {
  std::optional<GreetingWords> words;  // set when the file keeps every rule
  std::vector<CardMessage> errors;     // one each: the file, the rule, the figure, the face
  CardMessage note;                    // the words and their widths in each face, for the build's output
};

// A face a target of the card draws the words in, and how the build's lines name it.
struct WordsFace {
  std::string name;                       // "the host's Times", "the carried Liberation Serif"
  std::optional<platform::FontFace> face;  // a face in memory; unset: what fontconfig matches to "Times"
  // The symbol face that draws what `face` lacks, in memory; unset: fontconfig's match for the
  // symbol family (with `face` set, that face itself).
  std::optional<platform::FontFace> symbols;
};

// Reads and checks words.txt against every face in `faces`: each word must fit its sprite in the
// widest of them, and every face (or its symbol face) must have every character. A word too wide
// at the card's size (word_font_points) is set in the largest whole size down to
// word_smallest_points that fits in every face; one too wide at that size too is split at a space
// into two lines, set in the largest size down to word_two_line_smallest_points at which both fit,
// at the space that leaves the wider line narrowest; the note says which. Only a word that fits
// neither way is refused. The
// widths come from the card's own font service (font_load of "Times" at each size, font_rasterise)
// over a headless side of its own at 96 dpi, installed while it measures; none is installed when
// it returns, and the fonts are released.
WordsCheck check_words_file(std::string_view file, std::span<const std::uint8_t> bytes,
                            std::span<const WordsFace> faces);

// A card's first line as the title of its page: its lines joined by a space, blanks at either end
// dropped, and &, < and > written as HTML's character references.
std::string words_page_title(std::string_view first_line);
// A file name (without its extension) made of a card's first line: its letters and digits, every
// run of anything else (blanks, punctuation, symbols, emoji, what a file system refuses) made one
// "-", none at either end, at most 60 bytes; "my-card" when nothing is left.
std::string words_file_name(std::string_view first_line);

// `text` as the inside of a C++ string literal: printable ASCII as is (with \" and \\), every
// other byte as a three-digit octal escape.
std::string cpp_string_literal(std::string_view text);
