// unpack_seed <module> <seed file>: the module packed as the card's build packs it, after the
// two-byte unpacked length that unpack_memory_fuzzer reads first.
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/embed/module_packer.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> module{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::vector<std::uint8_t> packed = pack_module(module);
  if (module.empty() || module.size() > 65535 || packed.empty()) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  const char length[2] = {static_cast<char>(module.size() & 0xFF), static_cast<char>(module.size() >> 8)};
  out.write(length, 2);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
  return out ? 0 : 1;
}
