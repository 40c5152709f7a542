// Fuzzes a card's slot bytes as a program reads them: card_slot_read over arbitrary bytes (a heap
// block of exactly their size, so AddressSanitizer sees any read past it), and every slot it
// accepts run as a whole card on the headless platform with the card's own start-up, a few frame
// passes with the sound output pulled each pass, the render device taken away and given back,
// Escape, and the shutdown. A refused slot leaves the data it was given untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/card.h"
#include "assets/card_slot.h"
#include "runtime/platform/headless_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::make_unique<std::uint8_t[]>(size);
  if (size > 0) std::copy(data, data + size, bytes.get());
  CardData card;
  card.odd_word = "untouched";
  std::string why;
  if (!card_slot_read({bytes.get(), size}, card, why)) {
    if (card.odd_word != "untouched" || !card.area.empty() || why.empty()) std::abort();
    return 0;
  }

  platform::HeadlessPlatform side;
  side.display_modes = {{1024, 768, 24, 4, 60}};
  side.keep_frames = false;
  side.on_call = [](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch") return;
    std::vector<std::uint8_t> pcm(4096);
    s.audio_pull(pcm.data(), static_cast<int>(pcm.size()));
    if (s.dispatches == 3) s.device_take_away();
    if (s.dispatches == 5) s.device_give_back();
    if (s.dispatches == 8) s.keys[1] = 1;  // Escape
  };
  platform::install(&side);
  const int code = card_run(card);
  platform::install(nullptr);
  if (code != 0) std::abort();
  return 0;
}
