// Fuzzes a page's slot text: each text decodes one way or not at all. A refused text changes
// nothing (the bytes it was given stay, and the page keeps its compiled card); an accepted one is
// the canonical text of its bytes once its spaces, tabs and line breaks are left out, so that
// writing the bytes again gives it back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "assets/card_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::uint8_t> before = {1, 2, 3};
  std::vector<std::uint8_t> bytes = before;
  std::string why;
  if (!card_slot_from_text(text, bytes, why)) {
    if (bytes != before || why.empty()) std::abort();
    CardData compiled;
    compiled.odd_word = "compiled";
    std::vector<std::uint8_t> page_bytes;
    if (page_card_data(text, page_bytes, compiled).odd_word != "compiled" || !page_bytes.empty()) std::abort();
    return 0;
  }
  std::string bare;
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') bare += c;
  if (card_slot_text(bytes) != bare) std::abort();
  std::vector<std::uint8_t> again;
  if (!card_slot_from_text(card_slot_text(bytes), again, why) || again != bytes) std::abort();
  return 0;
}
