// words.txt: the lines are split on LF (a CR before it and a UTF-8 byte-order mark at the start
// are dropped, as editors on other systems write them) and must be exactly two, neither empty;
// the whole file must be UTF-8. Each word is then rasterised as the card draws it: its box width
// (the sum of its advances) must fit its sprite, and the font must have every character.
#include "assets/embed/words_file.h"

#include <cstdio>
#include <filesystem>

#include "assets/card_layout.h"
#include "runtime/font.h"
#include "runtime/utf8.h"

namespace {

std::string hex_byte(unsigned char b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

std::string code_point_text(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// The character as UTF-8, or nothing for a control character that would upset the message.
std::string utf8_of(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return "";
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return "\"" + out + "\" ";
}

bool blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

struct Slot {
  const char* what;  // how the message names the word
  int room;          // the sprite's width
};
constexpr Slot slots[2] = {{"the odd-row word", happy_width}, {"the even-row word", holidays_width}};

}  // namespace

std::string cpp_string_literal(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", b);
      out += octal;
    }
  }
  return out;
}

WordsCheck check_words_file(std::string_view file, std::span<const std::uint8_t> bytes) {
  WordsCheck check;
  const std::string name(file);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  // UTF-8 throughout, checked before anything is split or measured.
  int line_number = 1;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = utf8_next(text, at);
    if (!c.valid) {
      check.errors.push_back(name + ": must be UTF-8 text: line " + std::to_string(line_number) + " has the byte " +
                             hex_byte(static_cast<unsigned char>(text[at])) + ", which starts no UTF-8 character");
      return check;
    }
    if (c.code_point == '\n') ++line_number;
    at += c.length;
  }

  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  const std::string rule = "two lines, the odd-row word and then the even-row word";
  if (lines.size() < 2) {
    check.errors.push_back(name + ": must hold " + rule + ", holds " + std::to_string(lines.size()) +
                           (lines.size() == 1 ? " line" : " lines"));
    return check;
  }
  if (lines.size() > 2) {
    check.errors.push_back(name + ": must hold " + rule + ", holds a third line (\"" + std::string(lines[2]) +
                           "\")" + (lines.size() > 3 ? " and more" : ""));
    return check;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    if (blank(lines[i]))
      check.errors.push_back(name + ": line " + std::to_string(i + 1) + " is empty: it must hold " + slots[i].what);
  }
  if (!check.errors.empty()) return check;

  // Measured by the card's own font service, with the card's font at the card's size.
  if (font_load(font_words, "Times", word_font_points) == 0) {
    check.errors.push_back(name + ": the words cannot be measured: no font matches \"Times\"");
    font_release_all();
    return check;
  }
  const std::string font = std::filesystem::path(font_file(font_words)).filename().string();
  std::string widths;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string word(lines[i]);
    const std::string where = name + ": line " + std::to_string(i + 1) + " \"" + word + "\"";
    TextCoverage line;
    if (!font_rasterise(font_words, word, line)) {
      check.errors.push_back(where + " cannot be measured: the font would not draw it");
      continue;
    }
    for (const char32_t c : line.missing) {
      check.errors.push_back(where + " holds the character " + utf8_of(c) + "(" + code_point_text(c) +
                             "), which the card's font (" + font + ") lacks");
    }
    if (line.width > slots[i].room) {
      check.errors.push_back(where + " is " + std::to_string(line.width) + " pixels wide at 96 dpi; " + slots[i].what +
                             " has room for " + std::to_string(slots[i].room) + ": shorten it");
    }
    widths += std::string(i == 0 ? "" : ", ") + "\"" + word + "\" " + std::to_string(line.width) + " of " +
              std::to_string(slots[i].room) + " pixels";
  }
  font_release_all();
  if (!check.errors.empty()) return check;
  check.words = GreetingWords{std::string(lines[0]), std::string(lines[1])};
  check.note = name + ": the words at 96 dpi in " + font + ": " + widths;
  return check;
}
