// Checks that a snow field is the one a native card runs: the field seeded from `seed` on a
// screen `width` pixels wide, moved through frames 1 to `frames` on a screen `height` pixels high,
// as the card's frame pass moves it, against the flakes' state read from a page (one line per
// flake: x, y and speed, each a decimal that reads back as the same double). Every value must be
// equal, bit for bit. Prints how many flakes agree.
// Usage: snow_state_check <seed> <width> <height> <frames> <state.txt>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "runtime/random.h"
#include "snow/flakes.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: snow_state_check seed width height frames state.txt\n");
    return 2;
  }
  const auto seed = std::strtoull(argv[1], nullptr, 10);
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const int frames = std::atoi(argv[4]);
  std::ifstream in(argv[5]);
  if (!in) {
    std::fprintf(stderr, "snow_state_check: cannot read %s\n", argv[5]);
    return 2;
  }
  // No sprites exist here: the field moves as in the card, and its draws go nowhere.
  random_seed(seed);
  seed_flakes(width);
  for (int f = 1; f <= frames; ++f) move_and_draw_flakes(f, height);

  int agree = 0, read = 0;
  std::string first_difference;
  for (const Flake& expected : flakes) {
    double x = 0, y = 0, speed = 0;
    if (!(in >> x >> y >> speed)) break;
    ++read;
    if (x == expected.x && y == expected.y && speed == expected.speed) {
      ++agree;
    } else if (first_difference.empty()) {
      char text[200];
      std::snprintf(text, sizeof text, "; flake %d is (%.17g, %.17g, %.17g), the native card's (%.17g, %.17g, %.17g)",
                    read - 1, x, y, speed, expected.x, expected.y, expected.speed);
      first_difference = text;
    }
  }
  std::printf("%d of %d flakes equal after frame %d on %d x %d (%d read)%s\n", agree, flake_count, frames, width,
              height, read, first_difference.c_str());
  return agree == flake_count && read == flake_count ? 0 : 1;
}
