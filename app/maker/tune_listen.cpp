// The maker's listening: a tune of the shelf (or any module in the program's memory file system)
// rendered as the card plays it, a block at a time, for the page to play before the tune is chosen.
//   maker_listen("/tunes/silent_night.mod")  opens the tune; 0 when it cannot be read or loaded
//   maker_listen_read(frames)                 the next frames, 16-bit stereo at 44100 Hz, at the
//                                             returned address for maker_listen_size() bytes
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/embed/files.h"
#include "runtime/modplug_settings.h"

namespace {

std::vector<std::uint8_t> module_bytes;
ModPlugModule playing;
std::vector<std::int16_t> pcm;
int pcm_bytes = 0;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int maker_listen(const char* file) {
  playing.reset();
  pcm_bytes = 0;
  auto read = read_file_whole(file);
  if (!read || read->empty()) return 0;
  module_bytes = std::move(*read);
  const int length = static_cast<int>(module_bytes.size());
  // As in a process of its own: no tail of the last tune checked or heard.
  modplug_clear_mixer(module_bytes.data(), length);
  playing = modplug_load_as_card(module_bytes.data(), length);
  return playing ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const std::int16_t* maker_listen_read(int frames) {
  pcm_bytes = 0;
  if (!playing || frames <= 0) return nullptr;
  pcm.assign(static_cast<std::size_t>(frames) * 2, 0);
  const int got = ModPlug_Read(playing.get(), pcm.data(), frames * 4);
  pcm_bytes = got > 0 ? got : 0;
  return pcm.data();
}

EMSCRIPTEN_KEEPALIVE int maker_listen_size() { return pcm_bytes; }

}  // extern "C"
