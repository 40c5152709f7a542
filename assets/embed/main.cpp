// snowcard_embed: checks a card's assets and writes the C++ source of its embedded data area.
//   snowcard_embed --folder <card folder> --common <common folder> --out file.cpp
// The card folder holds flakes.png and banner.png, and may hold words.txt, a picture and a tune of
// its own (see card_folder.h). Prints one line on stdout for what it made of the files (a tune's
// length, a picture's scaling); exits non-zero with one line per broken rule on stderr; the output
// is written only on success.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "assets/embed/card_folder.h"
#include "assets/embed/card_source.h"
#include "runtime/platform/headless_platform.h"

namespace {

// Writes next to the output and renames, so a failed run never leaves half a source behind.
bool write_file(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write the file\n", temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot write the file: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: snowcard_embed --folder <card folder> --common <common folder> --out file.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || std::strncmp(argv[i], "--", 2) != 0) return usage();
    options[argv[i] + 2] = argv[i + 1];
  }
  for (const char* name : {"folder", "common", "out"})
    if (!options.contains(name)) return usage();
  if (options.size() != 3) return usage();

  const FolderRead folder = read_card_folder(options["folder"], options["common"]);
  for (const std::string& error : folder.errors) std::fprintf(stderr, "%s\n", error.c_str());
  if (!folder.errors.empty()) return 1;

  // A card's own words are measured by the runtime's font service as the card draws them, at the
  // 96 dpi of a desktop that sets no text scale: the headless side answers for the display.
  platform::HeadlessPlatform side;
  side.dpi = 96.0;
  platform::install(&side);
  const EmbedResult result = embed_card(folder.files);
  platform::install(nullptr);
  for (const std::string& line : result.notes) std::printf("%s\n", line.c_str());
  for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
  if (!result.errors.empty()) return 1;
  return write_file(options["out"], result.source) ? 0 : 1;
}
