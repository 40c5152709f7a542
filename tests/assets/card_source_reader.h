// Reads back the C++ source snowcard_embed writes: the data area's bytes and the CardData fields
// (numbers, and the words' string literals with their octal escapes), so that a test can run the
// card over exactly what the build compiles in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/card_data.h"

struct CardSource {
  std::vector<std::uint8_t> area;
  std::map<std::string, std::string> fields;  // ".name = value" as written (literals unescaped)

  // False with `problem` set when the text is not such a source.
  bool read(const std::string& text, std::string& problem);
  // The card data over `area`; valid while this object lives.
  CardData card_data() const;
};
