// Checks a screenshot of the card against the background picture: the 800 x 600 area centred at
// (W/2 - 400, H/2 - 300) must equal the picture exactly wherever nothing covers it, and the screen
// outside it must be black wherever nothing covers it. The greeting-word band (the area's bottom
// 80 rows) and the banner's box are left out; flakes may cover any other pixel, so the check asks
// for at least `min_percent` exact pixels in each part and prints what it found. `alone` checks a
// picture of the background alone (the first one, before any flake, word or banner): no pixel is
// left out.
// Usage: background_check <screenshot.png> <background.png> <W> <H> [min_percent] [alone]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/card_layout.h"
#include "tests/app/screenshot.h"

int main(int argc, char** argv) {
  const bool alone = argc == 7 && std::strcmp(argv[6], "alone") == 0;
  if (argc != 5 && argc != 6 && !alone) {
    std::fprintf(stderr, "usage: background_check shot.png background.png W H [min_percent] [alone]\n");
    return 2;
  }
  Rgb shot, picture;
  if (!load(argv[1], shot) || !load(argv[2], picture)) {
    std::fprintf(stderr, "background_check: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  const int w = std::atoi(argv[3]);
  const int h = std::atoi(argv[4]);
  const double min_percent = argc >= 6 ? std::atof(argv[5]) : 100.0;
  if (shot.width != w || shot.height != h || picture.width != picture_width ||
      picture.height != picture_height) {
    std::fprintf(stderr, "screenshot %d x %d (expected %d x %d), picture %d x %d (expected 800 x 600)\n", shot.width,
                 shot.height, w, h, picture.width, picture.height);
    return 1;
  }
  const int left = background_position(w, h).x, top = background_position(w, h).y;
  const int banner_left = banner_position(w, h).x, banner_top = banner_position(w, h).y;
  long inside = 0, inside_exact = 0, outside = 0, outside_black = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!alone && x >= banner_left && x < banner_left + banner_width && y >= banner_top &&
          y < banner_top + banner_height) {
        continue;
      }
      const unsigned char* s = &shot.px[static_cast<std::size_t>((y * w + x) * 3)];
      const int px = x - left, py = y - top;
      if (px >= 0 && px < picture_width && py >= 0 && py < picture_height) {
        if (!alone && py >= picture_height - word_height) continue;  // the greeting words' band
        const unsigned char* b = &picture.px[static_cast<std::size_t>((py * picture_width + px) * 3)];
        ++inside;
        inside_exact += s[0] == b[0] && s[1] == b[1] && s[2] == b[2];
      } else {
        ++outside;
        outside_black += (s[0] | s[1] | s[2]) == 0;
      }
    }
  }
  const double in_pct = inside ? 100.0 * static_cast<double>(inside_exact) / static_cast<double>(inside) : 0;
  const double out_pct = outside ? 100.0 * static_cast<double>(outside_black) / static_cast<double>(outside) : 100;
  // What is drawn over the black around the picture (the banner aside) is snow.
  std::printf("background at (%d, %d): %.2f%% of %ld pixels exact; outside: %.2f%% of %ld black, %ld drawn over\n", left,
              top, in_pct, inside, out_pct, outside, outside - outside_black);
  return in_pct >= min_percent && out_pct >= min_percent ? 0 : 1;
}
