// The window service (see window.h).
#include "runtime/window.h"

#include "runtime/platform/platform.h"
#include "runtime/services.h"

namespace {
// Holds the result of the last creation attempt, so a repeated create makes no second window and a
// failed one is tried again.
bool window = false;
}

int screen_window_create() {
  if (!window) window = platform::current().window_create();
  return window ? 1 : 0;
}

int screen_window_exists() { return window ? 1 : 0; }

void screen_set_icon(std::span<const std::uint8_t> rgba, int width, int height) {
  if (window) platform::current().window_set_icon(rgba, width, height);
}

void screen_window_destroy() {
  if (window) platform::current().window_destroy();
  // Cleared so that a later create makes a new window.
  window = false;
  service_released("window");
}
