// The graphics interface: open once the screen window exists, needed to open the screen. Depends
// on the window service; released after the screen closes and before the window goes.
#pragma once

// Opens the graphics interface (making the screen window if needed); non-zero when graphics
// output is available.
int sprite_init();
int graphics_available();
// Releases the graphics interface.
void sprite_release();
