// snowcard_windows_icon: packs square PNG pictures (each at most 256 x 256, sizes different) into
// one Windows icon file, each image stored as its PNG, as Windows Vista and later read them.
//   snowcard_windows_icon <out.ico> <picture.png>...
// The build makes the card's icon resource with it from the desktop icon's renderings.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t big_endian(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: snowcard_windows_icon <out.ico> <picture.png>...\n");
    return 2;
  }
  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::vector<std::uint8_t>> pictures;
  std::vector<std::uint32_t> sizes;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The signature, then the IHDR chunk: length, type, width, height.
    bool png = bytes.size() >= 24 && std::equal(std::begin(signature), std::end(signature), bytes.begin()) &&
               bytes[12] == 'I' && bytes[13] == 'H' && bytes[14] == 'D' && bytes[15] == 'R';
    const std::uint32_t width = png ? big_endian(bytes, 16) : 0;
    const std::uint32_t height = png ? big_endian(bytes, 20) : 0;
    if (!png || width != height || width == 0 || width > 256) {
      std::fprintf(stderr, "%s: not a square PNG picture of at most 256 x 256\n", argv[i]);
      return 1;
    }
    pictures.push_back(std::move(bytes));
    sizes.push_back(width);
  }
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, static_cast<std::uint32_t>(pictures.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto side = static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]);  // 0 stands for 256
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, static_cast<std::uint32_t>(pictures[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(pictures[i].size());
  }
  for (const auto& p : pictures) out.insert(out.end(), p.begin(), p.end());
  std::ofstream file(argv[1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) {
    std::fprintf(stderr, "%s: cannot write the icon\n", argv[1]);
    return 1;
  }
  return 0;
}
