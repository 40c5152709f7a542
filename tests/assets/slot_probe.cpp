// A program with a slot for a card's data, as the card has one, that says what it reads there:
// "compiled" when the slot holds no card data that reads, else the slot's words, their sizes and
// the area's length.
#include <cstdio>

#include "app/program_slot.h"

int main() {
  const CardData compiled{};  // no area: stands for the data compiled in
  const CardData d = program_card_data(snowcard_program_slot, compiled);
  if (d.area.empty()) {
    std::printf("compiled\n");
    return 0;
  }
  std::printf("slot: \"%.*s\" at %d, \"%.*s\" at %d, area %zu\n", static_cast<int>(d.odd_word.size()),
              d.odd_word.data(), d.odd_word_points, static_cast<int>(d.even_word.size()), d.even_word.data(),
              d.even_word_points, d.area.size());
  return 0;
}
