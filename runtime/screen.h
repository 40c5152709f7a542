// The screen: the window that the first of sound_init and sprite_init makes, the full-screen mode
// at the desktop's size, presentation and activation.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Makes the hidden screen window if it does not exist yet; non-zero when it exists.
int screen_window_create();
// Opens the graphics interface; non-zero when graphics output is available.
int sprite_init();
// Full-screen at width x height; depth must be 16 or 32. flip_mode 0 presents at once, any
// other value waits for the retrace. Non-zero on success.
int screen_open(int width, int height, int depth, const std::string& title, int flip_mode);
// Why the last screen_open failed ("" after a success).
const std::string& screen_error();
// Dispatches messages, handles a lost device, presents. 0 when it gave up on a lost device.
int screen_flip();
// Fills the back buffer with `color` (red in the low byte; alpha ignored).
void screen_clear(std::uint32_t color);
int screen_is_open();
int screen_is_active();
int screen_width_now();
int screen_height_now();
// True once a termination signal arrived.
bool screen_terminate_requested();
void screen_set_icon(std::span<const std::uint8_t> rgba, int width, int height);
// Leaves full-screen, frees every sprite, shows the cursor, hides the window.
void screen_close();
// Releases the graphics interface.
void sprite_release();
// Destroys the screen window (the window service's hidden window).
void screen_window_destroy();
