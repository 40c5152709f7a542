// own_card_player <generated source> <out.pcm>: runs the card over the data area of a source that
// snowcard_embed wrote, on the headless side, and writes the first half of the music buffer as the
// sound device pulled it. A process of its own, because libmodplug keeps mixer state from one
// rendering to the next: only a fresh process renders a module as the card does when it starts.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/card.h"
#include "runtime/music.h"
#include "runtime/platform/headless_platform.h"
#include "tests/assets/card_source_reader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: own_card_player <generated source> <out.pcm>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  CardSource source;
  std::string problem;
  if (!source.read(text, problem)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
    return 1;
  }
  std::vector<std::uint8_t> sound(music_half_bytes);
  platform::HeadlessPlatform side;
  side.on_call = [&sound](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch") return;
    // The music has just started: its first half lies in the buffer, which the streaming thread
    // does not touch until the device has played past it.
    if (s.dispatches == 1) s.audio_pull(sound.data(), static_cast<int>(sound.size()));
    if (s.dispatches == 2) s.keys[1] = 1;
  };
  platform::install(&side);
  card_run(source.card_data());
  platform::install(nullptr);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(sound.data()), static_cast<std::streamsize>(sound.size()));
  return out ? 0 : 1;
}
