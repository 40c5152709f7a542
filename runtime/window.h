// The window service: the hidden window that becomes the screen. The first of sound_init and
// sprite_init makes it; screen_open gives it its title, size and visibility. Depends only on the
// platform seam; released after every service that uses it.
#pragma once

#include <cstdint>
#include <span>

// Makes the hidden screen window if it does not exist yet; non-zero when it exists.
int screen_window_create();
int screen_window_exists();
// Gives the window an icon of width x height R, G, B, A pixels.
void screen_set_icon(std::span<const std::uint8_t> rgba, int width, int height);
// Destroys the window.
void screen_window_destroy();
