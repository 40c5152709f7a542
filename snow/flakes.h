// The snowflake field: 512 flakes that fall over the card, each swaying on its own slow sine,
// turning back and forth and pulsing in opacity (and, on tile 0, in size). Seeded once at start-up,
// moved once per frame and drawn in every picture through tile sprites 0 to 4.
#pragma once

#include <array>

#include "assets/card_layout.h"

inline constexpr int flake_count = 512;
inline constexpr int flake_tiles = flake_tile_count;  // tile sprites 0 to 4; flake i uses tile i mod 5

struct Flake {
  double x;      // left edge when the sway is zero; never written after seeding
  double y;      // top edge; falls by the flake's size in sixteenths of a pixel per frame
  double speed;  // 0.0 to 16.0 in tenths: stretches the periods of the size pulse and the sway
};

// The field, in drawing order: a flake with a higher index covers one with a lower index.
extern std::array<Flake, flake_count> flakes;

// Gives every flake its start values: three random_int draws per flake, in index order.
void seed_flakes(int screen_width);
// The field takes a new size under a running card (a page's window resized, a phone turned; a
// desktop's screen never changes, so a native card never calls this). Each flake keeps its place
// in proportion to the field: x across the span a seed at the new width draws from, y through the
// fall's cycle between two wraps at the new height; a flake still above that cycle keeps its y.
// No random number is drawn: every flake goes on with its own speed, sway and turn.
void fit_flakes(int old_width, int old_height, int new_width, int new_height);
// Advances every flake by one frame, frame `frame_counter` (1 in the first frame).
void move_flakes(int frame_counter, int screen_height);
// Draws every flake where it stands in frame `frame_counter`, the frame it was last moved for: a
// frame shown over several pictures is drawn again unmoved.
void draw_flakes(int frame_counter);
// Advances every flake for frame `frame_counter` and draws it.
void move_and_draw_flakes(int frame_counter, int screen_height);
