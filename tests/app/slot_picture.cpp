// Writes the background a card's slot bytes hold (snowcard_embed --slot), the JPEG 2000 codestream
// as the card takes it from its data area, so that a test can decode it as the reference for a
// card whose picture is its own.
// Usage: slot_picture <slot file> <picture.j2k>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/card_slot.h"
#include "assets/data_block.h"
#include "runtime/data.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: slot_picture <slot file> <picture.j2k>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> slot(std::istreambuf_iterator<char>(in), {});
  CardData data;
  std::string why;
  if (!in || !card_slot_read(slot, data, why)) {
    std::fprintf(stderr, "slot_picture: %s: %s\n", argv[1], in ? why.c_str() : "cannot be read");
    return 1;
  }
  data_set_area(data.area);
  const std::vector<std::uint8_t> picture = data_block_copy(data.background_block, data.background_length);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  if (picture.empty() || !out) {
    std::fprintf(stderr, "slot_picture: %s: cannot write the picture\n", argv[2]);
    return 1;
  }
  return 0;
}
