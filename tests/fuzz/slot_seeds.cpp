// slot_seeds <checkout> <bytes folder> <text folder> [<program> <programs folder>]: the slot
// fuzzers' seeds, each as slot bytes and as a page's slot text, and with a program named, a copy
// of it with each in its slot (for the whole runs of tests/app/xvfb_slots_test.sh; the slot is
// filled as a maker fills it, without reading the card first). Cards A and B as the build lays them out, and cards an
// edited slot may hold: the largest pictures a few bytes can declare (a 2048 x 2048 icon and a 16384 x 16384 banner at
// one bit a pixel; a background whose header says 16384 x 4096), a word of 300,000 letters, and the longest words the
// rules take, in the widest letter.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/card_slot.h"
#include "assets/embed/card_source.h"
#include "assets/embed/files.h"
#include "assets/embed/module_packer.h"
#include "assets/embed/program_slot_fill.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The file's bytes; none when it cannot be read (a seed without it is refused further on).
Bytes read(const fs::path& path) { return read_file_whole(path.string()).value_or(Bytes{}); }

void put_big(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
  put_big(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put_big(png, static_cast<std::uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(png.size() - at))));
}

// A square grey PNG of one bit a pixel, all black: a few hundred bytes for millions of pixels.
Bytes one_bit_png(std::uint32_t side) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put_big(ihdr, side);
  put_big(ihdr, side);
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  const Bytes rows(static_cast<std::size_t>(side) * (1 + (side + 7) / 8), 0);
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  Bytes packed(packed_size);
  compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), 9);
  packed.resize(packed_size);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  return png;
}

// The codestream with its SIZ marker saying width x height in one tile.
Bytes j2k_claiming(Bytes j2k, std::uint32_t width, std::uint32_t height) {
  for (const auto& [at, value] : {std::pair{8u, width}, {12u, height}, {24u, width}, {28u, height}})
    for (int i = 0; i < 4; ++i)
      j2k[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  return j2k;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) return 2;
  const fs::path root = argv[1], bytes_folder = argv[2], text_folder = argv[3];
  const fs::path common = root / "asset_sets" / "common";
  const Bytes module = read(common / "music.mod");
  const Bytes packed = pack_module(module);
  if (packed.empty()) return 1;
  auto files_of = [&](const char* set) {
    CardFiles f;
    f.background = {"background.j2k", read(common / "background.j2k")};
    f.module = {"music.mod", module};
    f.flakes = {"flakes.png", read(root / "asset_sets" / set / "flakes.png")};
    f.banner = {"banner.png", read(root / "asset_sets" / set / "banner.png")};
    f.icon = {"icon.png", read(common / "icon.png")};
    return f;
  };
  struct Seed {
    std::string name;
    CardFiles files;
    std::optional<GreetingWords> words;
  };
  std::vector<Seed> seeds = {{"standard_a", files_of("a"), {}}, {"standard_b", files_of("b"), {}}};
  seeds.push_back({"icon_2048_one_bit", files_of("a"), {}});
  seeds.back().files.icon.bytes = one_bit_png(2048);
  seeds.push_back({"banner_16384_one_bit", files_of("a"), {}});
  seeds.back().files.banner.bytes = one_bit_png(16384);
  seeds.push_back({"background_16384_by_4096", files_of("a"), {}});
  seeds.back().files.background.bytes = j2k_claiming(seeds.back().files.background.bytes, 16384, 4096);
  seeds.push_back({"odd_word_300000", files_of("a"), GreetingWords{std::string(300000, 'W'), "Holidays !!!"}});
  seeds.push_back({"words_as_long_as_their_rooms", files_of("b"),
                   GreetingWords{std::string(odd_word_width, 'W'), std::string(even_word_width, 'W'),
                                 word_smallest_points, word_font_points}});
  fs::create_directories(bytes_folder);
  fs::create_directories(text_folder);
  const Bytes program = argc == 6 ? read(argv[4]) : Bytes{};
  if (argc == 6) fs::create_directories(argv[5]);
  for (const Seed& s : seeds) {
    const CardLayout layout = lay_out_card(s.files, packed, s.words);
    const Bytes slot = card_slot_bytes(layout.data);
    std::ofstream(bytes_folder / s.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
    std::ofstream(text_folder / s.name, std::ios::binary) << card_slot_text(slot);
    if (argc != 6) continue;
    Bytes filled = program;
    std::string why;
    if (!program_slot_fill(filled, slot, why)) {
      std::fprintf(stderr, "slot_seeds: %s: %s\n", argv[4], why.c_str());
      return 1;
    }
    const fs::path path = fs::path(argv[5]) / s.name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(filled.data()), static_cast<std::streamsize>(filled.size()));
    fs::permissions(path, fs::perms::owner_all);
  }
  // A page's text with line breaks in it, and one cut inside a group of four.
  const std::string text = card_slot_text(card_slot_bytes(lay_out_card(files_of("a"), packed).data));
  std::ofstream(text_folder / "standard_a_in_lines", std::ios::binary)
      << text.substr(0, 76) << "\n  " << text.substr(76, 76) << "\r\n"
      << text.substr(152);
  std::ofstream(text_folder / "standard_a_cut", std::ios::binary) << text.substr(0, text.size() - 3);
  return 0;
}
