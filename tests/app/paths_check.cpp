// Checks the card's picture of one frame drawn both ways, by SDL's renderer and by the compositor
// (SNOWCARD_SHOT with one SNOWCARD_SEED): they are W x H, at most 2% of their pixels differ, and
// every pixel that differs is one where one of the two draws something over the background
// picture on black (a flake, or its edge), never bare background in both; the banner's own
// pixels are exact in both.
// Usage: paths_check <renderer.png> <compositor.png> <background.png> <banner.png> <W> <H>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/card_layout.h"
#include "tests/app/screenshot.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: paths_check renderer.png compositor.png background.png banner.png W H\n");
    return 2;
  }
  Rgb gpu, cpu, picture, banner;
  if (!load(argv[1], gpu) || !load(argv[2], cpu) || !load(argv[3], picture) || !load(argv[4], banner)) {
    std::fprintf(stderr, "paths_check: cannot read the pictures\n");
    return 2;
  }
  const int w = std::atoi(argv[5]);
  const int h = std::atoi(argv[6]);
  if (gpu.width != w || gpu.height != h || cpu.width != w || cpu.height != h || picture.width != picture_width ||
      picture.height != picture_height || banner.width != banner_width || banner.height != banner_height) {
    std::fprintf(stderr, "sizes: renderer %d x %d, compositor %d x %d, expected %d x %d\n", gpu.width, gpu.height,
                 cpu.width, cpu.height, w, h);
    return 1;
  }
  const int left = background_position(w, h).x, top = background_position(w, h).y;
  const int banner_left = banner_position(w, h).x, banner_top = banner_position(w, h).y;
  // The background alone, as the first picture shows it.
  auto bare = [&](int x, int y, const unsigned char* s) {
    const int px = x - left, py = y - top;
    if (px < 0 || py < 0 || px >= picture_width || py >= picture_height) return (s[0] | s[1] | s[2]) == 0;
    const unsigned char* b = &picture.px[static_cast<std::size_t>((py * picture_width + px) * 3)];
    return s[0] == b[0] && s[1] == b[1] && s[2] == b[2];
  };
  long differ = 0, on_bare = 0, banner_wrong = 0, one_level = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>((y * w + x) * 3);
      const unsigned char* a = &gpu.px[i];
      const unsigned char* b = &cpu.px[i];
      const int bx = x - banner_left, by = y - banner_top;
      if (bx >= 0 && by >= 0 && bx < banner_width && by < banner_height) {
        const unsigned char* p = &banner.px[static_cast<std::size_t>((by * banner_width + bx) * 3)];
        if ((p[0] | p[1] | p[2]) != 0) {
          const bool exact = a[0] == p[0] && a[1] == p[1] && a[2] == p[2] && b[0] == p[0] && b[1] == p[1] && b[2] == p[2];
          if (!exact && ++banner_wrong <= 3) std::printf("banner pixel (%d, %d) not exact\n", x, y);
        }
      }
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
      ++differ;
      one_level += std::abs(a[0] - b[0]) <= 1 && std::abs(a[1] - b[1]) <= 1 && std::abs(a[2] - b[2]) <= 1;
      if (bare(x, y, a) && bare(x, y, b) && ++on_bare <= 3) std::printf("(%d, %d) differs on bare background\n", x, y);
    }
  }
  const double pct = 100.0 * static_cast<double>(differ) / (static_cast<double>(w) * h);
  std::printf("%ld pixels differ (%.3f%%), %ld of them by one level; %ld on bare background; %ld banner pixels off\n",
              differ, pct, one_level, on_bare, banner_wrong);
  return pct <= 2.0 && on_bare == 0 && banner_wrong == 0 ? 0 : 1;
}
