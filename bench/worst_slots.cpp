// worst_slots <checkout> <folder>: slot files (snowcard_embed --slot's form) of card A with the
// most a slot's reader takes, for bench/slot_startup.sh: each word as many of the widest letter as
// its room holds characters, at the largest size; an icon of the largest size whose pixels do not
// pack; and both at once. The standard card's slot beside them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/card_slot.h"
#include "assets/card_slot_rules.h"
#include "assets/embed/card_source.h"
#include "assets/embed/files.h"
#include "assets/embed/module_packer.h"
#include "tests/assets/png_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The file's bytes; none when it cannot be read (a seed without it is refused further on).
Bytes read(const fs::path& path) { return read_file_whole(path.string()).value_or(Bytes{}); }

// The largest icon, 8-bit RGB, every pixel from a fixed sequence so that deflate cannot pack it.
Bytes noisy_icon() {
  return write_png({.width = icon_max_side, .height = icon_max_side, .colour = [](int x, int y) {
                      std::uint32_t h = static_cast<std::uint32_t>(y * icon_max_side + x) * 2654435761u;
                      h ^= h >> 15, h *= 2246822519u, h ^= h >> 13;
                      return Rgb{static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
                                 static_cast<std::uint8_t>(h >> 16)};
                    }});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const fs::path root = argv[1], folder = argv[2];
  CardFiles files;
  files.background = {"background.j2k", read(root / "asset_sets/common/background.j2k")};
  files.module = {"music.mod", read(root / "asset_sets/common/music.mod")};
  files.flakes = {"flakes.png", read(root / "asset_sets/a/flakes.png")};
  files.banner = {"banner.png", read(root / "asset_sets/a/banner.png")};
  files.icon = {"icon.png", read(root / "asset_sets/common/icon.png")};
  const Bytes packed = pack_module(files.module.bytes);
  const GreetingWords longest{std::string(word_max_characters(odd_word_width), 'W'),
                              std::string(word_max_characters(even_word_width), 'W'), word_font_points,
                              word_font_points};
  CardFiles noisy = files;
  noisy.icon.bytes = noisy_icon();
  if (packed.empty() || noisy.icon.bytes.empty()) {
    std::fprintf(stderr, "worst_slots: the module or the icon could not be made\n");
    return 1;
  }
  struct Slot {
    const char* name;
    const CardFiles* files;
    std::optional<GreetingWords> words;
  };
  const Slot slots[] = {{"standard", &files, {}},
                        {"longest_words", &files, longest},
                        {"largest_icon", &noisy, {}},
                        {"all_at_once", &noisy, longest}};
  fs::create_directories(folder);
  for (const Slot& s : slots) {
    const CardLayout layout = lay_out_card(*s.files, packed, s.words);
    const Bytes slot = card_slot_bytes(layout.data);
    CardData read_back;
    std::string why;
    if (!card_slot_read(slot, read_back, why)) {  // only slots the reader takes
      std::fprintf(stderr, "worst_slots: %s: the reader refuses it: %s\n", s.name, why.c_str());
      return 1;
    }
    std::ofstream(folder / (std::string(s.name) + ".slot"), std::ios::binary)
        .write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
  }
  return 0;
}
