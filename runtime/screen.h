// The screen: the full-screen mode at the desktop's size on the screen window, presentation and
// activation. Depends on the window and the graphics interface below it and on the seam; the
// sprite table above it hands over its pictures, which the screen frees when it closes and has
// given again after a device reset.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/graphics.h"
#include "runtime/window.h"

// What the screen asks of the sprite table: forget every picture (the screen closes or failed to
// open), give every picture to the platform again (a new render device holds none).
struct ScreenPictures {
  void (*free_all)() = nullptr;
  void (*upload_all)() = nullptr;
};
void screen_set_pictures(ScreenPictures pictures);
// Full-screen at width x height; depth must be 16 or 32. flip_mode 0 presents at once, any
// other value waits for the retrace. Non-zero on success.
int screen_open(int width, int height, int depth, const std::string& title, int flip_mode);
// Why the last screen_open failed ("" after a success).
const std::string& screen_error();
// Dispatches messages, handles a lost device and a screen that changed its size, presents (but
// not a picture drawn for the screen before the change). 0 when it gave up on a lost device.
int screen_flip();
// When the last screen_flip's picture reached the screen, in microseconds on the platform's steady
// clock; -1 when that flip presented nothing (an inactive screen, a lost device, a screen that
// changed its size).
std::int64_t screen_presented_at();
// Fills the back buffer with `color` (red in the low byte; alpha ignored).
void screen_clear(std::uint32_t color);
int screen_is_open();
int screen_is_active();
// The open screen's size now; 0 without one. A page's screen takes a new size when the browser's
// window does (a phone turned), from the flip that dispatched the change on; a desktop's never.
int screen_width_now();
int screen_height_now();
// The device's pixels per screen pixel (see Platform::render_scale): 1 on the desktop systems,
// more on a page on a high-density screen, where the screen's size and every draw are in the
// larger screen pixels; it may change with the screen's size. 1 without an open screen.
double screen_scale();
// True once a termination signal arrived.
bool screen_terminate_requested();
// Leaves full-screen, frees every sprite, shows the cursor, hides the window; the screen service
// is released and starts again from nothing.
void screen_close();
