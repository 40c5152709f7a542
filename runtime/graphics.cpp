// The graphics interface (see graphics.h).
#include "runtime/graphics.h"

#include "runtime/screen.h"
#include "runtime/services.h"
#include "runtime/sprite.h"
#include "runtime/window.h"

namespace {
bool available = false;
}

int sprite_init() {
  // The screen frees the sprites' pictures when it closes and has them given again after a
  // device reset.
  screen_set_pictures({sprite_free_all, sprite_upload_all});
  available = screen_window_create() != 0;
  return available ? 1 : 0;
}

int graphics_available() { return available ? 1 : 0; }

void sprite_release() {
  screen_set_pictures({});
  available = false;
  service_released("sprites");
}
