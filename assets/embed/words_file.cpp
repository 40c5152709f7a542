// words.txt: the lines are split on LF (a CR before it and a UTF-8 byte-order mark at the start
// are dropped, as editors on other systems write them) and must be exactly two, neither empty;
// the whole file must be UTF-8, and each word within the bytes and characters its room holds
// (card_slot_rules.h), counted before any is measured. Each word is then measured as the card
// draws it, in each face its targets draw: its box width (the sum of its advances) must fit its
// sprite in every face, at the card's size or else at the largest smaller size, down to the
// smallest, that fits them all, or else split at a space into two lines that each fit, down to
// the smallest size for two lines; and every face, or the symbol face beside it, must have every
// character. The faces differ in a few advances (at the card's size the middle dot is 17 pixels
// wide in Nimbus Roman, 22 in Liberation Serif) and in their characters, where the symbol face
// (DejaVu Sans) fills in most of what either lacks (stars, hearts, the snowman, Vietnamese
// letters); a colour emoji is in none.
#include "assets/embed/words_file.h"

#include <algorithm>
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

// One way to set a word: whole on one line, or split at a space into two (`second` set).
struct Setting {
  std::string_view first;
  std::string_view second;
  bool two_lines() const { return !second.empty(); }
};

// Every way to set `word`: whole first, then split at each run of spaces with words on both sides.
std::vector<Setting> settings_of(std::string_view word) {
  std::vector<Setting> out{{word, {}}};
  for (std::size_t at = 0; at < word.size(); ++at) {
    if (word[at] != ' ') continue;
    std::size_t end = at;
    while (end < word.size() && word[end] == ' ') ++end;
    const std::string_view first = word.substr(0, at);
    const std::string_view second = word.substr(end);
    if (!blank(first) && !blank(second)) out.push_back({first, second});
    at = end - 1;
  }
  return out;
}

struct LineMeasure {
  bool measured = false;  // false: the font service would not draw it
  TextCoverage line;      // its width and missing characters (no coverage)
};

// Each line of each setting of both words in one face, at each size measured, and the face's name
// for the build's lines, with the file the system offered when it came from one.
struct FaceMeasure {
  std::string name;
  std::map<int, std::map<std::string_view, LineMeasure>> at_points;
  std::string problem;  // set when the face does not load
  int width(int points, std::string_view line) const { return at_points.at(points).at(line).line.width; }
  // False too for a line not measured at that size.
  bool measured(int points, std::string_view line) const {
    const auto at = at_points.find(points);
    if (at == at_points.end()) return false;
    const auto l = at->second.find(line);
    return l != at->second.end() && l->second.measured;
  }
};

// Measures every line in `lines` in `m`'s face at each size from `largest` down to `smallest` points.
void measure(const WordsFace& face, const std::vector<std::string_view>& lines, int largest, int smallest,
             FaceMeasure& m) {
  if (largest == word_font_points) m.name = face.name;
  platform::HeadlessPlatform side;
  side.dpi = 96.0;
  side.font_face = face.face;
  side.symbol_face = face.symbols;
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
    std::map<std::string_view, LineMeasure>& at = m.at_points[points];
    for (const std::string_view line : lines) {
      if (at.contains(line)) continue;
      LineMeasure& l = at[line];
      l.measured = font_measure(font_words, line, l.line);
    }
  }
  font_release_all();
  packer_release();
  platform::install(nullptr);
}

// The setting's widest line in the widest face at `points`; -1 when some face would not draw it.
int widest(const std::vector<FaceMeasure>& faces, const Setting& s, int points) {
  int most = 0;
  for (const FaceMeasure& m : faces) {
    for (const std::string_view line : {s.first, s.second}) {
      if (line.empty()) continue;
      if (!m.measured(points, line)) return -1;
      most = std::max(most, m.width(points, line));
    }
  }
  return most;
}

// The line's widths in every face at `points`: "a and b".
std::string widths_at(const std::vector<FaceMeasure>& faces, std::string_view line, int points) {
  std::string each;
  for (const FaceMeasure& m : faces) each += (each.empty() ? "" : " and ") + std::to_string(m.width(points, line));
  return each;
}

// How a word is set: the setting and its size, or no size (0) when no setting fits.
struct Fitted {
  Setting setting;
  int points = 0;
};

// The word whole at the largest size from word_font_points down to word_smallest_points that fits
// its room in every face; else split in two at the largest size down to
// word_two_line_smallest_points at which both lines fit, at the space that leaves the widest line
// narrowest.
Fitted fitting(const std::vector<FaceMeasure>& faces, const std::vector<Setting>& settings, int room,
               int smallest_measured) {
  for (int points = word_font_points; points >= std::max(word_smallest_points, smallest_measured); --points) {
    const int w = widest(faces, settings[0], points);
    if (w >= 0 && w <= room) return {settings[0], points};
  }
  for (int points = word_font_points; points >= std::max(word_two_line_smallest_points, smallest_measured);
       --points) {
    Fitted best;
    int narrowest = room + 1;
    for (std::size_t i = 1; i < settings.size(); ++i) {
      const int w = widest(faces, settings[i], points);
      if (w >= 0 && w < narrowest) {
        narrowest = w;
        best = {settings[i], points};
      }
    }
    if (best.points != 0) return best;
  }
  return {};
}

// "a", "a and b", "a, b and c".
std::string face_list(const std::vector<const FaceMeasure*>& faces) {
  std::string text;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == faces.size() ? " and " : ", ") + faces[i]->name;
  }
  return text;
}

// A character that is a colour picture on the systems that show it (the emoji blocks, and the
// symbols and dingbats that have an emoji form): the card draws every letter in one colour, from
// a face that has an outline for it.
bool colour_emoji(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF);
}

}  // namespace

std::string words_page_title(std::string_view first_line) {
  std::string title;
  for (const char c : first_line) {
    if (c == '&') title += "&amp;";
    else if (c == '<') title += "&lt;";
    else if (c == '>') title += "&gt;";
    else title += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
  }
  const std::size_t first = title.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

std::string words_file_name(std::string_view first_line) {
  constexpr std::size_t most = 60;
  std::string name;
  bool gap = false;
  for (std::size_t at = 0; at < first_line.size();) {
    const Utf8Char c = utf8_next(first_line, at);
    const char32_t p = c.code_point;
    // Letters and digits of every script stay; ASCII's other characters, the general punctuation,
    // symbols, arrows and dingbats, the emoji and their variation selectors do not.
    const bool kept = c.valid && ((p >= '0' && p <= '9') || (p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z') ||
                                  (p >= 0xC0 && p != 0xD7 && p != 0xF7 && !(p >= 0x2000 && p <= 0x2BFF) &&
                                   !(p >= 0x3000 && p <= 0x303F) && !(p >= 0xFE00 && p <= 0xFE0F) &&
                                   !(p >= 0xFF00 && p <= 0xFF0F) && p < 0x1F000));
    if (kept) {
      const std::string_view bytes = first_line.substr(at, c.length);
      if (name.size() + (gap && !name.empty() ? 1 : 0) + bytes.size() > most) break;
      if (gap && !name.empty()) name += '-';
      name += bytes;
      gap = false;
    } else {
      gap = true;
    }
    at += c.length;
  }
  return name.empty() ? "my-card" : name;
}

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
  const std::vector<Setting> settings[2] = {settings_of(lines[0]), settings_of(lines[1])};
  std::vector<FaceMeasure> measured(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    measure(faces[f], lines, word_font_points, word_font_points, measured[f]);
    if (!measured[f].problem.empty()) {
      words_error(check, "The words cannot be measured in the card's letters.",
                  name + ": the words cannot be measured: " + measured[f].problem);
      return check;
    }
  }
  // A word too wide at the card's size in some face: every face measures the smaller sizes, and
  // the word's lines split at each space.
  bool smaller = false;
  for (std::size_t i = 0; i < 2; ++i) {
    const int w = widest(measured, settings[i][0], word_font_points);
    smaller = smaller || w > slots[i].room;
  }
  int smallest_measured = word_font_points;
  if (smaller) {
    std::vector<std::string_view> all_lines;
    for (const std::vector<Setting>& word : settings)
      for (const Setting& s : word)
        for (const std::string_view line : {s.first, s.second})
          if (!line.empty()) all_lines.push_back(line);
    smallest_measured = std::min(word_smallest_points, word_two_line_smallest_points);
    for (std::size_t f = 0; f < faces.size(); ++f) {
      measure(faces[f], all_lines, word_font_points, smallest_measured, measured[f]);
      if (!measured[f].problem.empty()) {
        words_error(check, "The words cannot be measured in the card's letters.",
                    name + ": the words cannot be measured: " + measured[f].problem);
        return check;
      }
    }
  }
  Fitted set[2];

  std::string widths;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string word(lines[i]);
    const std::string where = name + ": line " + std::to_string(i + 1) + " \"" + word + "\"";
    std::vector<const FaceMeasure*> unmeasured;
    for (const FaceMeasure& m : measured)
      if (!m.measured(word_font_points, lines[i])) unmeasured.push_back(&m);
    if (!unmeasured.empty()) {
      words_error(check, std::string(slots[i].line) + " cannot be drawn in the card's letters: write it again.",
                  where + " cannot be measured: " + face_list(unmeasured) + " would not draw it");
      continue;
    }
    // Every character some face lacks (and its symbol face too), once, with the faces that lack it.
    std::vector<char32_t> missing;
    for (const FaceMeasure& m : measured)
      for (const char32_t c : m.at_points.at(word_font_points).at(lines[i]).line.missing)
        if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
    for (const char32_t c : missing) {
      std::vector<const FaceMeasure*> lacking;
      for (const FaceMeasure& m : measured) {
        const std::vector<char32_t>& lacks = m.at_points.at(word_font_points).at(lines[i]).line.missing;
        if (std::find(lacks.begin(), lacks.end(), c) != lacks.end()) lacking.push_back(&m);
      }
      const std::string which = face_list(lacking) + (lacking.size() == 1 ? " lacks" : " lack");
      const std::string symbols = std::string(", as does the symbol face ") + platform::symbol_font_family;
      if (colour_emoji(c)) {
        words_error(check,
                    std::string(slots[i].line) + " holds the colour picture " + utf8_of(c) +
                        "which the card cannot draw: it draws every letter in one colour. Leave it out.",
                    where + " holds the colour emoji " + utf8_of(c) + "(" + code_point_text(c) +
                        "), which the card cannot draw: it draws each letter in one colour, from a face with "
                        "a plain glyph for it, and " + which + " one" + symbols);
      } else {
        words_error(check,
                    std::string(slots[i].line) + " holds " + (utf8_of(c).empty() ? "a character " : utf8_of(c)) +
                        "which the card's letters lack: leave it out or write another.",
                    where + " holds the character " + utf8_of(c) + "(" + code_point_text(c) + "), which " + which +
                        symbols);
      }
    }
    // Too wide in some face even at the smallest size, on one line and on two: the widest first,
    // faces of one width together.
    set[i] = fitting(measured, settings[i], slots[i].room, smallest_measured);
    if (set[i].points == 0) {
      const auto width = [&](const FaceMeasure* m) { return m->width(word_smallest_points, lines[i]); };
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
      // Split at its best space, the wider line at the two-line size.
      int split = -1;
      for (std::size_t s = 1; s < settings[i].size(); ++s) {
        const int w = widest(measured, settings[i][s], word_two_line_smallest_points);
        if (w >= 0 && (split < 0 || w < split)) split = w;
      }
      const std::string two_lines =
          split < 0 ? ", and has no space to split it at"
                    : ", and split at a space its wider line is " + std::to_string(split) + " even at " +
                          std::to_string(word_two_line_smallest_points) + " points";
      words_error(check,
                  std::string(slots[i].line) +
                      (split < 0 ? " is too long for the card even in small letters: shorten it or split it at a space."
                                 : " is too long for the card even in small letters on two lines: shorten it."),
                  where + text + " even at " + std::to_string(word_smallest_points) + " points, the smallest size" +
                      two_lines + "; " + slots[i].what + " has room for " + std::to_string(slots[i].room) +
                      ": shorten it");
      continue;
    }
    const Setting& s = set[i].setting;
    const std::string at_card_size = widths_at(measured, lines[i], word_font_points);
    widths += std::string(i == 0 ? "" : ", ") + "\"" + word + "\" ";
    if (set[i].points == word_font_points) {
      widths += at_card_size + " of " + std::to_string(slots[i].room) + " pixels";
    } else if (!s.two_lines()) {
      widths += at_card_size + " of " + std::to_string(slots[i].room) + " pixels at " +
                std::to_string(word_font_points) + " points, too wide: set in " + std::to_string(set[i].points) +
                " points, " + widths_at(measured, s.first, set[i].points) + " pixels";
    } else {
      widths += at_card_size + " of " + std::to_string(slots[i].room) + " pixels at " +
                std::to_string(word_font_points) + " points, too wide: set on two lines in " +
                std::to_string(set[i].points) + " points, \"" + std::string(s.first) + "\" " +
                widths_at(measured, s.first, set[i].points) + " and \"" + std::string(s.second) + "\" " +
                widths_at(measured, s.second, set[i].points) + " pixels";
    }
  }
  if (!check.errors.empty()) return check;
  const auto as_set = [](const Setting& s) {
    return s.two_lines() ? std::string(s.first) + "\n" + std::string(s.second) : std::string(s.first);
  };
  check.words = GreetingWords{as_set(set[0].setting), as_set(set[1].setting), set[0].points, set[1].points};
  std::vector<const FaceMeasure*> all;
  for (const FaceMeasure& m : measured) all.push_back(&m);
  // How each line is set, where not whole at the card's size.
  std::string how[2];
  for (std::size_t i = 0; i < 2; ++i) {
    if (set[i].points != word_font_points)
      how[i] = set[i].setting.two_lines() ? "on two lines in smaller letters" : "in smaller letters";
  }
  std::string said = "Both lines fit the card";
  if (how[0] == how[1] && !how[0].empty()) {
    said += ", set " + how[0];
  } else if (how[0].empty() != how[1].empty()) {
    said += how[0].empty() ? ", the second set " + how[1] : ", the first set " + how[0];
  } else if (!how[0].empty()) {
    said += ", the first set " + how[0] + ", the second " + how[1];
  }
  check.note = {CardPart::words, said + ".", name + ": the words at 96 dpi in " + face_list(all) + ": " + widths};
  return check;
}
