// The graphics interface (see graphics.h).
#include "runtime/graphics.h"

#include "runtime/services.h"
#include "runtime/window.h"

namespace {
// One flag holds the outcome of the latest screen window creation, and releasing clears it without
// touching the window.
bool available = false;
}

int sprite_init() {
  available = screen_window_create() != 0;
  return available ? 1 : 0;
}

int graphics_available() { return available ? 1 : 0; }

void sprite_release() {
  available = false;
  service_released("sprites");
}
