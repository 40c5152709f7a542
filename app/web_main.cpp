// The web page's entry point: the card's own start-up, frame pass and shutdown, driven by the
// browser. At load the card starts without sound, and its first picture is presented at once (the
// renderer keeps what is drawn until a present) to wait under the page's "Open the card" prompt.
// The person's click, tap or key (the only moment a page may start sound and full screen) starts
// the page's sound and asks for full screen; once the browser has answered, the card starts anew
// at the window's new size and runs one pass per animation frame, as often as the browser draws
// (the card's clock counts display time, so it plays 32 s at any frame rate). At its
// end the page keeps the last picture under "Play again". The card is the one a maker wrote into
// the page's slot, or else the data area compiled into the program. The page's part is
// runtime/platform/web_page.html; the page's controls and its slot are the system part's (system.h).
#include <emscripten.h>

#include <cstdint>
#include <new>
#include <vector>

#include "app/card.h"
#include "assets/card_slot.h"
#include "runtime/music.h"
#include "runtime/random.h"
#include "runtime/platform/sdl_platform.h"
#include "runtime/platform/system.h"
#include "runtime/screen.h"
#include "snow/flakes.h"

extern const CardData card_data;

namespace {

std::vector<std::uint8_t> slot;  // the page's slot, decoded; `card` may point into it
CardData card;
bool started = false;  // a card run has started and not yet shut down
bool running = false;  // its frames are being drawn

void frame() {
  if (!card_frame_pass()) return;
  emscripten_cancel_main_loop();
  running = false;
  EM_ASM({ snowcardPage.keep_picture(); });
  card_shutdown();
  started = false;
  EM_ASM({ snowcardPage.ended(); });
}

// A card start that runs out of memory where no service catches it (every object's own making
// does) is a start that failed, its services released: the page reaches its failed state instead
// of waiting on a program that stopped.
bool start_card() {
  try {
    return card_start(card);
  } catch (const std::bad_alloc&) {
    try {
      card_shutdown();
    } catch (const std::bad_alloc&) {
    }
    return false;
  }
}

}  // namespace

// The person opened the card (or asked to play it again): a run of its own from the start.
extern "C" EMSCRIPTEN_KEEPALIVE void snowcard_open() {
  if (running) return;
  if (started) card_shutdown();
  started = false;
  platform::system::audio_allow(true);
  platform::system::end_request(false);
  if (!start_card()) {
    EM_ASM({ snowcardPage.failed(); });
    return;
  }
  started = running = true;
  emscripten_set_main_loop(frame, 0, 0);
}

// The page left full screen: the card ends as it does on Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void snowcard_leave() {
  if (running) platform::system::end_request(true);
}

// The tab went to the background (no animation frames) or came back.
extern "C" EMSCRIPTEN_KEEPALIVE void snowcard_visible(int visible) {
  if (running) platform::system::audio_pause(visible == 0);
}

// The frame counter of the last run, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE int snowcard_frames() { return card_state().frame_counter; }

// The music's current row, as the frame pass reads it, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE int snowcard_row() { return music_position(music_carol); }

// For the page's tests: the snow field's next seed (the next run's field is drawn from it, as a
// native card's is from the same seed), and a flake's state: field 0 x, 1 y, 2 speed.
extern "C" EMSCRIPTEN_KEEPALIVE void snowcard_seed(unsigned low, unsigned high) {
  random_seed(static_cast<std::uint64_t>(high) << 32 | low);
}
extern "C" EMSCRIPTEN_KEEPALIVE double snowcard_flake(int flake, int field) {
  if (flake < 0 || flake >= flake_count) return 0.0;
  const Flake& f = flakes[static_cast<std::size_t>(flake)];
  return field == 0 ? f.x : field == 1 ? f.y : f.speed;
}

int main() {
  static platform::SdlPlatform side(picture_heap_bytes);
  platform::install(&side);
  // The first picture, silent: no sound may start before the person's gesture.
  platform::system::audio_allow(false);
  try {
    card = page_card_data(platform::system::page_card_text(), slot, card_data);
  } catch (const std::bad_alloc&) {
    slot = {};
    card = card_data;
  }
  started = start_card();
  if (started) {
    screen_flip();
    EM_ASM({ snowcardPage.ready(); });
  } else {
    EM_ASM({ snowcardPage.failed(); });
  }
  return 0;
}
