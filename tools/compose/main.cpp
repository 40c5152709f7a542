// compose: writes the card's music, asset_sets/common/music.mod, and the maker's shelf of tunes,
// asset_sets/tunes/*.mod, from code.
// Usage: compose <asset_sets folder>. The same build always writes the same bytes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "carols.h"
#include "jingle_bells.h"
#include "mod_file.h"

namespace {

// The card's loader takes modules of at most 20,000 bytes.
constexpr std::size_t kModuleLimit = 20'000;

void write_module(const std::filesystem::path& path, const compose::Module& module) {
  const std::vector<std::uint8_t> bytes = compose::mod_encode(module);
  if (bytes.size() > kModuleLimit)
    throw std::runtime_error(path.filename().string() + " is " + std::to_string(bytes.size()) + " bytes, over " +
                             std::to_string(kModuleLimit));
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <asset_sets folder>\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    write_module(folder / "common" / "music.mod", compose::jingle_bells());
    for (const compose::ShelfTune& tune : compose::shelf_tunes())
      write_module(folder / "tunes" / tune.file, tune.module);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "compose: %s\n", e.what());
    return 1;
  }
  return 0;
}
