// snowcard_page_fill: makes a card page show a card of one's own without compiling a program: the
// page's slot is filled with the card's slot bytes (snowcard_embed --slot), written as text.
//   snowcard_page_fill <card page.html> <slot file> <page.html to write>
// An empty slot file empties the slot: the page shows the card its program was built with. Exits
// non-zero with one line on stderr, writing nothing, when a file cannot be read, the page has no
// slot or the slot file holds no card data that reads.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "assets/embed/files.h"
#include "assets/embed/page_slot_fill.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: snowcard_page_fill <card page.html> <slot file> <page.html to write>\n");
    return 2;
  }
  const auto page_bytes = read_file_whole(argv[1]);
  const auto slot = read_file_whole(argv[2]);
  if (!page_bytes || !slot) {
    std::fprintf(stderr, "page_fill: %s: cannot be read\n", page_bytes ? argv[2] : argv[1]);
    return 1;
  }
  std::string page(page_bytes->begin(), page_bytes->end());
  const std::vector<std::uint8_t>& card = *slot;
  std::string why;
  if (!page_slot_fill(page, card, why)) {
    std::fprintf(stderr, "page_fill: %s\n", why.c_str());
    return 1;
  }
  if (const auto error = write_file_whole(argv[3], page)) {
    std::fprintf(stderr, "page_fill: %s\n", error->c_str());
    return 1;
  }
  return 0;
}
