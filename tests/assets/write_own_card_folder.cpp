// Writes a card folder of one's own with all five files, for the packaging test to build and
// package with the README's command: write_own_card_folder <folder>. The flakes and banner are
// the build-step tests' good ones; the words hold characters beyond ASCII; the picture is a JPEG
// of 1200 x 600, which the build scales and cuts; the tune is the tiny XM.
// write_own_card_folder --table <folder> writes the build step tests' table of folders instead,
// for the card maker's test: <folder>/good/<name> and <folder>/broken/<name>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/assets/card_fixture.h"
#include "tests/assets/own_card_fixture.h"
#include "tests/assets/own_card_folders.h"

namespace {

int write_table(const std::filesystem::path& folder) {
  std::error_code error;
  for (const GoodFolder& f : good_own_folders()) {
    const auto dir = folder / "good" / f.name;
    std::filesystem::create_directories(dir, error);
    write_flakes_and_banner(dir);
    write_folder(dir, f);
  }
  for (const BrokenFolder& b : broken_own_folders()) {
    const auto dir = folder / "broken" / b.name;
    std::filesystem::create_directories(dir, error);
    write_flakes_and_banner(dir);
    b.make(dir);
  }
  if (!std::filesystem::exists(folder / "broken" / broken_own_folders().back().name / "banner.png")) {
    std::fprintf(stderr, "%s: cannot write the folders\n", folder.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--table") return write_table(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_own_card_folder <folder> | --table <folder>\n");
    return 2;
  }
  const CardFiles good = good_card_files();
  const std::string words = " No\xC3\xABl\nF\xC3\xBCr Anna\n";
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {
      {"flakes.png", good.flakes.bytes},
      {"banner.png", good.banner.bytes},
      {"words.txt", std::vector<std::uint8_t>(words.begin(), words.end())},
      {"picture.jpg", write_jpeg(1200, 600, photo(1200, 600))},
      {"music.xm", tiny_xm()},
  };
  for (const auto& [name, bytes] : files) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s/%s: cannot write the file\n", argv[1], name);
      return 1;
    }
  }
  return 0;
}
