// Checks that snow falls, from two screenshots of the card taken some frames apart: outside the
// background picture and the banner's box (where only flakes are drawn, over black) each shot
// has ink, and the two differ there. Prints the counts.
// Usage: snow_check <first.png> <second.png> <W> <H>
#include <cstdio>
#include <cstdlib>

#include "assets/card_layout.h"
#include "tests/app/screenshot.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: snow_check first.png second.png W H\n");
    return 2;
  }
  Rgb first, second;
  if (!load(argv[1], first) || !load(argv[2], second)) {
    std::fprintf(stderr, "snow_check: cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  const int w = std::atoi(argv[3]);
  const int h = std::atoi(argv[4]);
  if (first.width != w || first.height != h || second.width != w || second.height != h) {
    std::fprintf(stderr, "screenshots %d x %d and %d x %d, expected %d x %d\n", first.width, first.height, second.width,
                 second.height, w, h);
    return 1;
  }
  const CardPoint picture = background_position(w, h);
  const CardPoint banner = banner_position(w, h);
  long outside = 0, ink_first = 0, ink_second = 0, differ = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (x >= picture.x && x < picture.x + picture_width && y >= picture.y && y < picture.y + picture_height) continue;
      if (x >= banner.x && x < banner.x + banner_width && y >= banner.y && y < banner.y + banner_height) continue;
      const std::size_t at = static_cast<std::size_t>((y * w + x) * 3);
      const unsigned char* a = &first.px[at];
      const unsigned char* b = &second.px[at];
      ++outside;
      ink_first += (a[0] | a[1] | a[2]) != 0;
      ink_second += (b[0] | b[1] | b[2]) != 0;
      differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    }
  }
  std::printf("outside the picture and the banner (%ld pixels): ink on %ld, then on %ld; %ld changed\n", outside,
              ink_first, ink_second, differ);
  return ink_first > 0 && ink_second > 0 && differ > 0 ? 0 : 1;
}
