// Writes the good card inputs of card_fixture.h into a folder, for the build to embed with the
// real snowcard_embed (see CMakeLists.txt): write_card_fixtures <folder>.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/assets/card_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_card_fixtures <folder>\n");
    return 2;
  }
  const CardFiles files = good_card_files();
  const std::string folder = argv[1];
  for (const auto& [name, file] : {std::pair{"background.j2k", &files.background}, std::pair{"music.mod", &files.module},
                                   std::pair{"flakes.png", &files.flakes}, std::pair{"banner.png", &files.banner},
                                   std::pair{"icon.png", &files.icon}}) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file->bytes.data()), static_cast<std::streamsize>(file->bytes.size()));
    if (!out) {
      std::fprintf(stderr, "%s/%s: cannot write the file\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
