// Turning the embedded PNG pictures into sprites: the five snowflake tiles (from `sprite_first_flake`), the
// banner (`sprite_banner`), and the window icon.
#pragma once

#include "assets/card_data.h"
#include "assets/card_layout.h"

// Paints the flake tiles from the sheet and `sprite_banner` from the banner, each keyed so that
// exact black is transparent. Leaves images 1 to 5, 100 (the banner picture) and 101 behind.
// Needs an open screen; a picture that does not decode leaves its sprites fully transparent.
void prepare_flake_and_banner_sprites(const CardData& data);
// Gives the window the icon picture, every pixel opaque. Does nothing if it does not decode.
void set_window_icon(const CardData& data);
