// compose: writes the card's music, asset_sets/common/music.mod, from code.
// Usage: compose <asset_sets folder>. The same build always writes the same bytes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "jingle_bells.h"
#include "mod_file.h"

namespace {

// The card's loader takes modules of at most 20,000 bytes.
constexpr std::size_t kModuleLimit = 20'000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <asset_sets folder>\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<std::uint8_t> bytes = compose::mod_encode(compose::jingle_bells());
    if (bytes.size() > kModuleLimit) {
      std::fprintf(stderr, "compose: the module is %zu bytes, over %zu\n", bytes.size(), kModuleLimit);
      return 1;
    }
    const std::filesystem::path path = std::filesystem::path(argv[1]) / "common" / "music.mod";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "compose: %s\n", e.what());
    return 1;
  }
  return 0;
}
