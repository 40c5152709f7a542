// Checks a screenshot of the card: it is W x H, and every non-black pixel of the banner picture
// stands exactly at the banner's place on a W x H screen, offset by (x, y).
// Usage: banner_check <screenshot.png> <banner.png> <W> <H>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/card_layout.h"
#include "tests/app/screenshot.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: banner_check shot.png banner.png W H\n");
    return 2;
  }
  Rgb shot, banner;
  if (!load(argv[1], shot) || !load(argv[2], banner)) {
    std::fprintf(stderr, "banner_check: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  const int w = std::atoi(argv[3]);
  const int h = std::atoi(argv[4]);
  if (shot.width != w || shot.height != h) {
    std::fprintf(stderr, "screenshot is %d x %d, expected %d x %d\n", shot.width, shot.height, w, h);
    return 1;
  }
  const int left = banner_position(w, h).x;
  const int top = banner_position(w, h).y;
  int shown = 0;
  int wrong = 0;
  for (int y = 0; y < banner.height; ++y) {
    for (int x = 0; x < banner.width; ++x) {
      const unsigned char* b = &banner.px[static_cast<std::size_t>((y * banner.width + x) * 3)];
      if (b[0] == 0 && b[1] == 0 && b[2] == 0) continue;
      const int sx = left + x;
      const int sy = top + y;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      const unsigned char* s = &shot.px[static_cast<std::size_t>((sy * w + sx) * 3)];
      ++shown;
      if (s[0] != b[0] || s[1] != b[1] || s[2] != b[2]) {
        if (wrong < 5) {
          std::fprintf(stderr, "banner (%d, %d) = (%d, %d, %d) but screen (%d, %d) = (%d, %d, %d)\n", x, y, b[0], b[1],
                       b[2], sx, sy, s[0], s[1], s[2]);
        }
        ++wrong;
      }
    }
  }
  std::printf("%d banner pixels checked, %d wrong\n", shown, wrong);
  return wrong == 0 && shown > 0 ? 0 : 1;
}
