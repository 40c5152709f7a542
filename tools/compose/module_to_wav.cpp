// module_to_wav: renders a module to a 16-bit stereo WAV file the way the card plays it (the
// card's own libmodplug settings and master volume), for listening, for `sox stats` and as the
// reference the card's recorded sound is compared with.
// Usage: module_to_wav <module> <wav> [seconds]
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "runtime/modplug_settings.h"

namespace {

void put_u32(std::ofstream& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
}
void put_u16(std::ofstream& out, std::uint16_t v) {
  out.put(static_cast<char>(v));
  out.put(static_cast<char>(v >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <module> <wav> [seconds]\n", argv[0]);
    return 2;
  }
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 75;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> module{std::istreambuf_iterator<char>(in), {}};

  const ModPlugModule file = modplug_load_as_card(module.data(), static_cast<int>(module.size()));
  if (!file) {
    std::fprintf(stderr, "module_to_wav: libmodplug cannot load %s\n", argv[1]);
    return 1;
  }

  std::vector<char> pcm(static_cast<std::size_t>(seconds) * 44100 * 4);
  std::size_t done = 0;
  while (done < pcm.size()) {
    const int got = ModPlug_Read(file.get(), pcm.data() + done, static_cast<int>(std::min<std::size_t>(16384, pcm.size() - done)));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  pcm.resize(done);

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write("RIFF", 4);
  put_u32(out, static_cast<std::uint32_t>(36 + pcm.size()));
  out.write("WAVEfmt ", 8);
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 2);
  put_u32(out, 44100);
  put_u32(out, 44100 * 4);
  put_u16(out, 4);
  put_u16(out, 16);
  out.write("data", 4);
  put_u32(out, static_cast<std::uint32_t>(pcm.size()));
  out.write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
  std::printf("%s: %.2f s\n", argv[2], static_cast<double>(done) / (44100 * 4));
  return out ? 0 : 1;
}
