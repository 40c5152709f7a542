// The screen service: full-screen mode on the screen window, activation and presentation. A lost
// render device is waited for (1 ms steps, up to 32 ms) and, once it can be restored, reset; the
// sprites' pixels, kept in memory or made again from what made them, are given to the new device.
// A screen that takes a new size or scale under the program (a page's window) is measured again at
// that dispatch.
#include "runtime/screen.h"

#include "runtime/platform/platform.h"
#include "runtime/services.h"

namespace {

struct ScreenState {
  bool open = false;
  bool active = false;
  bool terminate = false;
  int width = 0;
  int height = 0;
  std::int64_t presented_at = -1;  // the last flip's present, -1 for none
  std::string error;
};

ScreenState state;
ScreenPictures pictures;

void free_pictures() {
  if (pictures.free_all != nullptr) pictures.free_all();
}

// Leaves full-screen; the window stays, hidden.
void leave_full_screen() {
  if (!state.open) return;
  auto& side = platform::current();
  free_pictures();
  side.screen_end();
  side.cursor_show(true);
  state.open = false;
  state.active = false;
  state.width = state.height = 0;
}

constexpr int device_wait_ms = 32;

int fail(const std::string& why) {
  free_pictures();
  platform::current().cursor_show(true);
  state.error = why;
  return 0;
}

// Brings a lost or reset device back; false when the screen must go inactive.
bool device_ready() {
  auto& side = platform::current();
  auto s = side.device_state();
  for (int waited = 0; s == platform::DeviceState::lost && waited < device_wait_ms; ++waited) {
    side.sleep_ms(1);
    s = side.device_state();
  }
  switch (s) {
    case platform::DeviceState::usable:
      return true;
    case platform::DeviceState::restorable:
      if (!side.device_reset()) return false;
      if (pictures.upload_all != nullptr) pictures.upload_all();
      return true;
    case platform::DeviceState::lost:
    case platform::DeviceState::failed:
      return false;
  }
  return false;
}

// The renderer's output size (on a scaled desktop the window's physical pixels), or the size
// asked for where the side cannot tell.
void take_size(int width, int height) {
  platform::current().screen_size(state.width, state.height);
  if (state.width <= 0 || state.height <= 0) {
    state.width = width;
    state.height = height;
  }
}

}  // namespace

void screen_set_pictures(ScreenPictures given) { pictures = given; }

int screen_open(int width, int height, int depth, const std::string& title, int flip_mode) {
  state.error.clear();
  leave_full_screen();
  auto& side = platform::current();
  if (width <= 0 || height <= 0) return fail("no display to open the screen on");
  if (depth == 0) return fail("the desktop's colour format is unknown; a 16- or 32-bit colour depth is needed");
  if (depth != 16 && depth != 32) {
    return fail("the desktop's colour depth is " + std::to_string(depth) + " bits; 16 or 32 are needed");
  }
  if (!graphics_available()) return fail("no graphics output");
  side.cursor_show(false);
  const std::string why = side.screen_begin(width, height, title, flip_mode != 0);
  if (!why.empty()) return fail(why);
  state.open = true;
  state.active = true;
  take_size(width, height);
  side.clear(0, 0, 0);
  return 1;
}

const std::string& screen_error() { return state.error; }

int screen_flip() {
  auto& side = platform::current();
  state.presented_at = -1;
  const platform::Events ev = side.events_dispatch();
  if (ev.terminate) state.terminate = true;
  if (ev.activation_changed) state.active = ev.active;
  if (ev.screen_changed && state.open) take_size(state.width, state.height);
  if (!state.open || !state.active) return 1;
  if (!device_ready()) {
    state.active = false;
    return 0;
  }
  // The picture drawn for the old screen is not shown on the new one.
  if (!ev.screen_changed) {
    side.present();
    state.presented_at = side.presented_at_us();
  }
  return 1;
}

std::int64_t screen_presented_at() { return state.presented_at; }

// Drawing on an inactive screen has no effect: nothing reaches the renderer, which would otherwise
// keep every pass's commands until the next present and replay them all on regaining the focus.
void screen_clear(std::uint32_t color) {
  if (!state.open || !state.active) return;
  platform::current().clear(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int screen_is_open() { return state.open ? 1 : 0; }
int screen_is_active() { return state.open && state.active ? 1 : 0; }
int screen_width_now() { return state.open ? state.width : 0; }
int screen_height_now() { return state.open ? state.height : 0; }
double screen_scale() { return state.open ? platform::current().render_scale() : 1.0; }
bool screen_terminate_requested() { return state.terminate; }

void screen_close() {
  leave_full_screen();
  // Why the last opening failed stays readable until the next screen_open.
  state = ScreenState{.error = std::move(state.error)};
  service_released("screen");
}
