// snowcard_program_fill: makes a card's program show a card of one's own without compiling one: the
// program's slot is filled, in its file, with the card's slot bytes (snowcard_embed --slot).
//   snowcard_program_fill <program> <slot file> <program to write>
// Every byte outside the slot stays as it was (program_slot_fill, which a maker page runs too). An
// empty slot file empties the slot: the program shows the card it was built with. Exits non-zero
// with one line on stderr, writing nothing, when a file cannot be read, the program has no slot (or
// more than one), or the slot file holds no card data that reads or more than the slot holds.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/card_slot.h"
#include "assets/embed/files.h"
#include "assets/embed/program_slot_fill.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: snowcard_program_fill <program> <slot file> <program to write>\n");
    return 2;
  }
  auto program = read_file_whole(argv[1]);
  const auto card = read_file_whole(argv[2]);
  if (!program || !card) {
    std::fprintf(stderr, "program_fill: %s: cannot be read\n", program ? argv[2] : argv[1]);
    return 1;
  }
  std::string why;
  if (!card->empty()) {
    CardData data;
    if (!card_slot_read(*card, data, why)) {
      std::fprintf(stderr, "program_fill: %s: the card's data does not read: %s\n", argv[2], why.c_str());
      return 1;
    }
  }
  if (!program_slot_fill(*program, *card, why)) {
    std::fprintf(stderr, "program_fill: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  if (const auto error = write_file_whole(argv[3], std::string_view(reinterpret_cast<const char*>(program->data()),
                                                                     program->size()))) {
    std::fprintf(stderr, "program_fill: %s\n", error->c_str());
    return 1;
  }
  // The program written may be run as the first one is: it takes the first one's permissions.
  std::error_code error;
  const auto permissions = std::filesystem::status(argv[1], error).permissions();
  if (!error) std::filesystem::permissions(argv[3], permissions, error);
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(argv[3], ignored);
    std::fprintf(stderr, "program_fill: %s: cannot set its permissions: %s\n", argv[3], error.message().c_str());
    return 1;
  }
  return 0;
}
