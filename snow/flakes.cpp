// The field's arithmetic is IEEE double throughout and this file is built without floating-point
// contraction, so a run gives the same pixels on every machine. Every value that becomes a pixel
// is rounded to nearest with ties to even (std::nearbyint under the default rounding mode): ties
// really occur, because y moves in sixteenths of a pixel.
#include "snow/flakes.h"

#include <cmath>

#include "runtime/random.h"
#include "runtime/sprite.h"

std::array<Flake, flake_count> flakes{};

namespace {

int to_pixel(double v) { return static_cast<int>(std::nearbyint(v)); }

// A flake's x is seeded in [-seed_margin, width), and so is its first y.
constexpr int seed_margin = 256;
// A flake that reaches the bottom goes back up by the field's height and this much more, so its
// fall cycles through [-wrap_gap, height): a whole tile above the top edge.
constexpr double wrap_gap = 32.0;

}  // namespace

void seed_flakes(int screen_width) {
  flakes.fill(Flake{0.0, 0.0, 0.0});
  // The start y is drawn from the width as well: on a screen wider than high a flake can start
  // below the bottom edge, and the wrap brings it back over the first frames.
  for (Flake& r : flakes) {
    r.x = static_cast<double>(random_int(screen_width + seed_margin)) - seed_margin;
    r.y = static_cast<double>(random_int(screen_width + seed_margin)) - seed_margin;
    r.speed = static_cast<double>(random_int(160)) / 10.0;
  }
}

// Proportional in both directions: the snow keeps the density and the spread a field of the new
// size has, at once (filled down to a taller field's bottom, none left below a shorter one's), each
// flake at the same place in relation to the field and going on with its own speed, sway and turn.
void fit_flakes(int old_width, int old_height, int new_width, int new_height) {
  if (old_width <= 0 || old_height <= 0 || new_width <= 0 || new_height <= 0) return;
  const double across = (new_width + static_cast<double>(seed_margin)) / (old_width + static_cast<double>(seed_margin));
  const double down = (new_height + wrap_gap) / (old_height + wrap_gap);
  for (Flake& r : flakes) {
    r.x = (r.x + seed_margin) * across - seed_margin;
    if (r.y >= -wrap_gap) r.y = (r.y + wrap_gap) * down - wrap_gap;
  }
}

namespace {

// One size per flake and frame: the tile-0 zoom, the fall step and the opacity all follow it.
int flake_size_in(const Flake& r, double f) { return to_pixel(std::sin(f / (r.speed * 5.0 + 50.0)) * 14.0 + 16.0); }

void fall(Flake& r, int flake_size, int screen_height) {
  r.y = r.y + flake_size / 16.0;
  // Once per flake and frame: a flake seeded far below the bottom comes back over several frames.
  if (r.y + 1.0 > screen_height) r.y = r.y - screen_height - wrap_gap;
}

void draw_flake(int i, const Flake& r, double f, int flake_size) {
  const int tile = sprite_first_flake + i % flake_tiles;
  // Neighbouring flakes are one frame apart in the phase of their turn.
  const auto angle = static_cast<float>(std::sin((i + f) / 100.0) * 360.0);
  sprite_set_rotation(tile, angle, 0);
  // Always the first tile: the flakes on the other four keep their 32 x 32, and every flake on
  // the first tile sets its own size just before its own draw.
  sprite_set_zoom(sprite_first_flake, flake_size, flake_size);
  const int x = to_pixel(r.x + std::sin(f / (r.speed * 10.0 + 80.0)) * 256.0);
  sprite_draw_keyed(tile, x, to_pixel(r.y), 4 * flake_size + 128);
}

}  // namespace

void move_flakes(int frame_counter, int screen_height) {
  const double f = frame_counter;
  for (Flake& r : flakes) fall(r, flake_size_in(r, f), screen_height);
}

void draw_flakes(int frame_counter) {
  const double f = frame_counter;
  for (int i = 0; i < flake_count; ++i) {
    const Flake& r = flakes[static_cast<std::size_t>(i)];
    draw_flake(i, r, f, flake_size_in(r, f));
  }
}

// Both in one pass, each flake's size computed once.
void move_and_draw_flakes(int frame_counter, int screen_height) {
  const double f = frame_counter;
  for (int i = 0; i < flake_count; ++i) {
    Flake& r = flakes[static_cast<std::size_t>(i)];
    const int flake_size = flake_size_in(r, f);
    fall(r, flake_size, screen_height);
    draw_flake(i, r, f, flake_size);
  }
}
