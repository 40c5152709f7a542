// What the two desktop systems (system_posix.cpp and system_windows.cpp) answer alike: they have
// no page whose controls hold back the sound or ask for the end, nor a page's slot for a card's
// data (a desktop program has its own slot, app/program_slot.h), and their render device's loss
// and reset come from SDL's own events, so the system takes no device away; their screen is in the
// desktop's own pixels and keeps the desktop's size, nothing listens to the sound output beside
// SDL, and their window bears the screen's title.
#include "runtime/platform/system.h"

namespace platform::system {

DeviceState device_state() { return DeviceState::usable; }
bool device_given_back() { return false; }
void renderer_made() {}

bool audio_allowed() { return true; }
void audio_device_changed(std::uint32_t) {}
void audio_pulled(const std::uint8_t*, int) {}
void audio_allow(bool) {}
void audio_pause(bool) {}
void end_request(bool) {}
std::string page_card_text() { return {}; }

bool window_titled() { return true; }
double render_scale() { return 1.0; }
bool screen_resized(SDL_Window*) { return false; }

}  // namespace platform::system
