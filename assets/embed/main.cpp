// snowcard_embed: checks a card's assets and writes the C++ source of its embedded data area.
//   snowcard_embed --background F --module F --flakes F --banner F --icon F --out file.cpp
// Exits non-zero with one line per broken rule on stderr; the output is written only on success.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "assets/embed/card_source.h"

namespace {

bool read_file(const std::string& path, AssetFile& file) {
  file.name = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the file: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "%s: cannot read the file\n", path.c_str());
    return false;
  }
  return true;
}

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
  std::fprintf(stderr,
               "usage: snowcard_embed --background F --module F --flakes F --banner F --icon F --out file.cpp\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || std::strncmp(argv[i], "--", 2) != 0) return usage();
    options[argv[i] + 2] = argv[i + 1];
  }
  for (const char* name : {"background", "module", "flakes", "banner", "icon", "out"})
    if (!options.contains(name)) return usage();
  if (options.size() != 6) return usage();

  CardFiles files;
  bool readable = read_file(options["background"], files.background);
  readable = read_file(options["module"], files.module) && readable;
  readable = read_file(options["flakes"], files.flakes) && readable;
  readable = read_file(options["banner"], files.banner) && readable;
  readable = read_file(options["icon"], files.icon) && readable;
  if (!readable) return 1;

  const EmbedResult result = embed_card(files);
  for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
  if (!result.errors.empty()) return 1;
  return write_file(options["out"], result.source) ? 0 : 1;
}
