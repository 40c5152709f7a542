// paint: draws the card's pictures into an asset_sets folder (common/, a/, b/ below it).
// Usage: paint <asset_sets folder>. The same build always writes the same bytes.
//        paint --icon <size> <file.png>: the icon at size x size over real transparency (RGBA), for
//        the desktop's icon theme; the build makes these when it installs a card.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "j2k_file.h"
#include "pictures.h"
#include "png_file.h"

namespace {

// The card's loader takes at most 19,998 bytes of background.
constexpr std::size_t kBackgroundLimit = 19'998;

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, bool report = true) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
  if (report) std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
}

void write_png(const std::filesystem::path& path, const paint::Picture& p) {
  write_file(path, paint::png_encode_rgb(p.width, p.height, p.rgb));
}

int desktop_icon(const char* size_text, const std::filesystem::path& path) {
  char* end = nullptr;
  const long size = std::strtol(size_text, &end, 10);
  if (*size_text == '\0' || *end != '\0' || size < 16 || size > 1024) {
    std::fprintf(stderr, "paint: the icon size must be 16 to 1024 pixels, is \"%s\"\n", size_text);
    return 2;
  }
  try {
    const paint::RgbaPicture icon = paint::icon_paint_rgba(static_cast<int>(size));
    write_file(path, paint::png_encode_rgba(icon.width, icon.height, icon.rgba), false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "paint: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--icon") return desktop_icon(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <asset_sets folder>\n       %s --icon <size> <file.png>\n", argv[0], argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  try {
    const paint::Picture background = paint::background_paint();
    write_file(root / "common" / "background.j2k",
               paint::j2k_encode_rgb_within(background.width, background.height, background.rgb,
                                            paint::background_target_bytes, kBackgroundLimit)
                   .codestream);
    write_png(root / "common" / "icon.png", paint::icon_paint());
    for (char set : {'a', 'b'}) {
      const std::filesystem::path folder = root / std::string(1, set);
      write_png(folder / "flakes.png", paint::flakes_paint(set));
      write_png(folder / "banner.png", paint::banner_paint(set));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "paint: %s\n", e.what());
    return 1;
  }
  return 0;
}
