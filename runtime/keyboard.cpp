// Keyboard polling over the platform seam. The snapshot is taken only while the screen window has
// the keyboard focus; a failed snapshot reads as no key held.
#include "runtime/keyboard.h"

#include <array>
#include <cstdint>

#include "runtime/platform/platform.h"
#include "runtime/screen.h"
#include "runtime/services.h"

namespace {
bool keyboard_open = false;
std::array<std::uint8_t, 256> snapshot{};
}  // namespace

int keyboard_init() {
  keyboard_open = true;
  snapshot.fill(0);
  return 1;
}

int keyboard_examine() {
  snapshot.fill(0);  // keys_read also leaves it empty when the window lacks the focus
  const bool ok = keyboard_open && screen_is_open() && platform::current().keys_read(snapshot);
  return ok ? 1 : 0;
}

int key_pushed(int n) {
  if (n < 0 || n >= static_cast<int>(snapshot.size())) return 0;
  return snapshot[static_cast<std::size_t>(n)] ? 1 : 0;
}

void keyboard_release() {
  keyboard_open = false;
  snapshot.fill(0);
  service_released("keyboard");
}
