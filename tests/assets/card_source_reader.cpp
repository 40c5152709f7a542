// The generated source has one array of "0x.." bytes between "= {" and "};", then one field per
// line: ".name = number," or ".name = \"literal\",".
#include "tests/assets/card_source_reader.h"

#include <cstdlib>
#include <sstream>

namespace {

// Turns the text between a literal's quotes back into its bytes. A backslash before a digit 0 to 7
// takes exactly three octal digits, so \303 gives 3*64 + 0*8 + 3 = 195, the byte 0xC3; before
// another character it is dropped and that character is kept as it stands.
std::string unescape(const std::string& literal) {
  std::string out;
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] != '\\') {
      out += literal[i];
    } else if (i + 3 < literal.size() && literal[i + 1] >= '0' && literal[i + 1] <= '7') {
      out += static_cast<char>(std::strtol(literal.substr(i + 1, 3).c_str(), nullptr, 8));
      // With the loop's own increment this passes all four characters of the escape.
      i += 3;
    } else if (i + 1 < literal.size()) {
      out += literal[++i];
    }
  }
  return out;
}

}  // namespace

// Adds to `area` and `fields` without clearing them, so call it on a fresh object; after a false
// return they may be partly filled.
bool CardSource::read(const std::string& text, std::string& problem) {
  const std::size_t open = text.find("embedded_area[");
  const std::size_t start = text.find("= {", open);
  // A failed search yields npos, and a search starting from npos fails too, so one check after all
  // three is enough.
  const std::size_t end = text.find("};", start);
  if (open == std::string::npos || start == std::string::npos || end == std::string::npos) {
    problem = "no embedded_area array";
    return false;
  }
  std::istringstream bytes(text.substr(start + 3, end - start - 3));
  std::string token;
  while (std::getline(bytes, token, ',')) {
    const std::size_t at = token.find("0x");
    // Text after the last comma holds no "0x" and adds no byte.
    if (at != std::string::npos) area.push_back(static_cast<std::uint8_t>(std::strtoul(token.c_str() + at, nullptr, 16)));
  }
  std::istringstream lines(text.substr(end));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t dot = line.find_first_not_of(' ');
    const std::size_t equals = line.find(" = ");
    if (dot == std::string::npos || line[dot] != '.' || equals == std::string::npos || !line.ends_with(",")) continue;
    // Drops the three characters of " = " and the final comma: in ".a = 12," equals is 2 and the
    // size 8, so two characters from index 5 give "12".
    std::string value = line.substr(equals + 3, line.size() - equals - 4);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = unescape(value.substr(1, value.size() - 2));
    fields[line.substr(dot + 1, equals - dot - 1)] = value;
  }
  if (area.empty() || !fields.contains("background_length")) {
    problem = "no data area or no fields";
    return false;
  }
  return true;
}

CardData CardSource::card_data() const {
  // A missing field reads as 0.
  const auto number = [this](const char* name) -> std::size_t {
    const auto it = fields.find(name);
    return it == fields.end() ? 0 : std::strtoull(it->second.c_str(), nullptr, 10);
  };
  CardData d;
  d.area = area;
  d.background_block = number("background_block");
  d.music_block = number("music_block");
  d.flake_sheet = number("flake_sheet");
  d.banner_image = number("banner_image");
  d.icon_image = number("icon_image");
  d.background_length = static_cast<int>(number("background_length"));
  d.music_packed_length = static_cast<int>(number("music_packed_length"));
  d.module_length = static_cast<int>(number("module_length"));
  d.flake_sheet_length = number("flake_sheet_length");
  d.banner_length = number("banner_length");
  d.icon_length = number("icon_length");
  // The words and their sizes are set only when present, so that CardData's own defaults stay
  // otherwise.
  if (const auto it = fields.find("odd_word"); it != fields.end()) d.odd_word = it->second;
  if (const auto it = fields.find("even_word"); it != fields.end()) d.even_word = it->second;
  if (fields.count("odd_word_points") != 0) d.odd_word_points = static_cast<int>(number("odd_word_points"));
  if (fields.count("even_word_points") != 0) d.even_word_points = static_cast<int>(number("even_word_points"));
  return d;
}
