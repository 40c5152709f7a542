// words.txt: the lines are split on LF (a CR before it and a UTF-8 byte-order mark at the start
// are dropped, as editors on other systems write them) and must be exactly two, neither empty;
// the whole file must be UTF-8, and each word within the bytes and characters its room holds
// (card_slot_rules.h), counted before any is measured. Each word is then rasterised as the card
// draws it, in each face its targets draw: its box width (the sum of its advances) must fit its
// sprite in every face, at the card's size or else at the largest smaller size, down to the
// smallest, that fits them all; and every face must have every character. The faces differ in a
// few advances (at the card's size the middle dot is 17 pixels wide in Nimbus Roman, 22 in
// Liberation Serif) and in their characters (Vietnamese letters are in Liberation Serif only, some
// arrows and shapes in Nimbus Roman only).
#include "assets/embed/words_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>

#include "assets/card_layout.h"
#include "assets/card_slot_rules.h"
#include "runtime/font.h"
#include "runtime/packer.h"
#include "runtime/platform/headless_platform.h"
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
  const char* line;  // how a person knows it: "The first line"
  int room;          // the sprite's width
};
constexpr Slot slots[2] = {{"the odd-row word", "The first line", odd_word_width},
                           {"the even-row word", "The second line", even_word_width}};

void words_error(WordsCheck& check, std::string said, std::string details) {
  check.errors.push_back({CardPart::words, std::move(said), std::move(details)});
}

struct WordMeasure {
  bool measured = false;  // false: the font service would not draw it
  TextCoverage line;
};

// Both words in one face at each size measured, and the face's name for the build's lines, with
// the file the system offered when it came from one.
struct FaceMeasure {
  std::string name;
  std::map<int, std::array<WordMeasure, 2>> at_points;
  std::string problem;  // set when the face does not load
};

// Measures both words in `m`'s face at each size from `largest` down to `smallest` points.
void measure(const WordsFace& face, const std::vector<std::string_view>& lines, int largest, int smallest,
             FaceMeasure& m) {
  if (largest == word_font_points) m.name = face.name;
  platform::HeadlessPlatform side;
  side.dpi = 96.0;
  side.font_face = face.face;
  platform::install(&side);
  // A carried face comes LZMA-packed, as the targets carry it.
  packer_init();
  packer_register_lzma();
  for (int points = largest; points >= smallest && m.problem.empty(); --points) {
    if (font_load(font_words, "Times", points) == 0) {
      m.problem = face.face ? face.name + " does not load" : "no font matches \"Times\"";
      break;
    }
    const std::string file = std::filesystem::path(font_file(font_words)).filename().string();
    if (points == word_font_points && !file.empty()) m.name += " (" + file + ")";
    std::array<WordMeasure, 2>& words = m.at_points[points];
    for (std::size_t i = 0; i < 2; ++i) words[i].measured = font_rasterise(font_words, lines[i], words[i].line);
  }
  font_release_all();
  packer_release();
  platform::install(nullptr);
}

// The word's widths in every face at `points`: "a and b".
std::string widths_at(const std::vector<FaceMeasure>& faces, std::size_t word, int points) {
  std::string each;
  for (const FaceMeasure& m : faces)
    each += (each.empty() ? "" : " and ") + std::to_string(m.at_points.at(points)[word].line.width);
  return each;
}

// The largest size from word_font_points down to word_smallest_points at which the word fits its
// room in every face; 0 when it fits in none.
int fitting_points(const std::vector<FaceMeasure>& faces, std::size_t word, int room) {
  for (int points = word_font_points; points >= word_smallest_points; --points) {
    bool fits = true;
    for (const FaceMeasure& m : faces) {
      const WordMeasure& w = m.at_points.at(points)[word];
      fits = fits && w.measured && w.line.width <= room;
    }
    if (fits) return points;
  }
  return 0;
}

// "a", "a and b", "a, b and c".
std::string face_list(const std::vector<const FaceMeasure*>& faces) {
  std::string text;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == faces.size() ? " and " : ", ") + faces[i]->name;
  }
  return text;
}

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

WordsCheck check_words_file(std::string_view file, std::span<const std::uint8_t> bytes,
                            std::span<const WordsFace> faces) {
  WordsCheck check;
  const std::string name(file);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  // UTF-8 throughout, checked before anything is split or measured.
  int line_number = 1;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = utf8_next(text, at);
    if (!c.valid) {
      words_error(check, "The words are not UTF-8 text: save them as UTF-8 and try again.",
                  name + ": must be UTF-8 text: line " + std::to_string(line_number) + " has the byte " +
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
    words_error(check, "The words must be two lines, the first and the second: write both.",
                name + ": must hold " + rule + ", holds " + std::to_string(lines.size()) +
                    (lines.size() == 1 ? " line" : " lines"));
    return check;
  }
  if (lines.size() > 2) {
    words_error(check, "The words must be two lines, the first and the second: the card shows no third.",
                name + ": must hold " + rule + ", holds a third line (\"" + std::string(lines[2]) + "\")" +
                    (lines.size() > 3 ? " and more" : ""));
    return check;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    if (blank(lines[i])) {
      words_error(check, std::string(slots[i].line) + " is empty: write a greeting in it.",
                  name + ": line " + std::to_string(i + 1) + " is empty: it must hold " + slots[i].what);
    } else if (auto problem = word_bounds_problem(lines[i], slots[i].room)) {
      words_error(check, std::string(slots[i].line) + " is far too long for the card: shorten it.",
                  name + ": line " + std::to_string(i + 1) + " " + *problem);
    }
  }
  if (!check.errors.empty()) return check;

  // Measured by the card's own font service, with the card's font at the card's size (and the
  // smaller ones where a word is too wide there), in each face a target draws.
  if (faces.empty()) {
    words_error(check, "The words cannot be measured in the card's letters.",
                name + ": the words cannot be measured: no face to measure them in");
    return check;
  }
  std::vector<FaceMeasure> measured(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    measure(faces[f], lines, word_font_points, word_font_points, measured[f]);
    if (!measured[f].problem.empty()) {
      words_error(check, "The words cannot be measured in the card's letters.",
                  name + ": the words cannot be measured: " + measured[f].problem);
      return check;
    }
  }
  // A word too wide at the card's size in some face: every face measures the smaller sizes.
  bool smaller = false;
  for (const FaceMeasure& m : measured)
    for (std::size_t i = 0; i < 2; ++i)
      smaller = smaller || (m.at_points.at(word_font_points)[i].measured &&
                            m.at_points.at(word_font_points)[i].line.width > slots[i].room);
  if (smaller) {
    for (std::size_t f = 0; f < faces.size(); ++f) {
      measure(faces[f], lines, word_font_points - 1, word_smallest_points, measured[f]);
      if (!measured[f].problem.empty()) {
        words_error(check, "The words cannot be measured in the card's letters.",
                    name + ": the words cannot be measured: " + measured[f].problem);
        return check;
      }
    }
  }
  int points[2] = {word_font_points, word_font_points};

  std::string widths;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string word(lines[i]);
    const std::string where = name + ": line " + std::to_string(i + 1) + " \"" + word + "\"";
    std::vector<const FaceMeasure*> unmeasured;
    for (const FaceMeasure& m : measured)
      if (!m.at_points.at(word_font_points)[i].measured) unmeasured.push_back(&m);
    if (!unmeasured.empty()) {
      words_error(check, std::string(slots[i].line) + " cannot be drawn in the card's letters: write it again.",
                  where + " cannot be measured: " + face_list(unmeasured) + " would not draw it");
      continue;
    }
    // Every character some face lacks, once, with the faces that lack it.
    std::vector<char32_t> missing;
    for (const FaceMeasure& m : measured)
      for (const char32_t c : m.at_points.at(word_font_points)[i].line.missing)
        if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
    for (const char32_t c : missing) {
      std::vector<const FaceMeasure*> lacking;
      for (const FaceMeasure& m : measured) {
        const std::vector<char32_t>& lacks = m.at_points.at(word_font_points)[i].line.missing;
        if (std::find(lacks.begin(), lacks.end(), c) != lacks.end()) lacking.push_back(&m);
      }
      words_error(check,
                  std::string(slots[i].line) + " holds " + (utf8_of(c).empty() ? "a character " : utf8_of(c)) +
                      "which the card's letters lack: leave it out or write another.",
                  where + " holds the character " + utf8_of(c) + "(" + code_point_text(c) + "), which " +
                      face_list(lacking) + (lacking.size() == 1 ? " lacks" : " lack"));
    }
    // Too wide in some face even at the smallest size: the widest first, faces of one width together.
    points[i] = fitting_points(measured, i, slots[i].room);
    if (points[i] == 0) {
      const auto width = [i](const FaceMeasure* m) { return m->at_points.at(word_smallest_points)[i].line.width; };
      std::vector<const FaceMeasure*> over;
      for (const FaceMeasure& m : measured)
        if (width(&m) > slots[i].room) over.push_back(&m);
      std::stable_sort(over.begin(), over.end(),
                       [&](const FaceMeasure* a, const FaceMeasure* b) { return width(a) > width(b); });
      std::string text;
      for (std::size_t at = 0; at < over.size();) {
        const int w = width(over[at]);
        std::vector<const FaceMeasure*> same;
        for (; at < over.size() && width(over[at]) == w; ++at) same.push_back(over[at]);
        text += (text.empty() ? " is " + std::to_string(w) + " pixels wide at 96 dpi in "
                              : ", " + std::to_string(w) + " in ") +
                face_list(same);
      }
      words_error(check,
                  std::string(slots[i].line) +
                      " is too long for the card even in small letters: shorten it or split it at a space.",
                  where + text + " even at " + std::to_string(word_smallest_points) + " points, the smallest size; " +
                      slots[i].what + " has room for " + std::to_string(slots[i].room) + ": shorten it");
      continue;
    }
    const std::string at_card_size = widths_at(measured, i, word_font_points);
    widths += std::string(i == 0 ? "" : ", ") + "\"" + word + "\" ";
    if (points[i] == word_font_points) {
      widths += at_card_size + " of " + std::to_string(slots[i].room) + " pixels";
    } else {
      widths += at_card_size + " of " + std::to_string(slots[i].room) + " pixels at " +
                std::to_string(word_font_points) + " points, too wide: set in " + std::to_string(points[i]) +
                " points, " + widths_at(measured, i, points[i]) + " pixels";
    }
  }
  if (!check.errors.empty()) return check;
  check.words = GreetingWords{std::string(lines[0]), std::string(lines[1]), points[0], points[1]};
  std::vector<const FaceMeasure*> all;
  for (const FaceMeasure& m : measured) all.push_back(&m);
  const bool smaller_set = points[0] != word_font_points || points[1] != word_font_points;
  check.note = {CardPart::words,
                std::string(smaller_set ? points[0] != word_font_points && points[1] != word_font_points
                                              ? "Both lines fit the card, set in smaller letters."
                                          : points[0] != word_font_points
                                              ? "Both lines fit the card, the first set in smaller letters."
                                              : "Both lines fit the card, the second set in smaller letters."
                                        : "Both lines fit the card."),
                name + ": the words at 96 dpi in " + face_list(all) + ": " + widths};
  return check;
}
