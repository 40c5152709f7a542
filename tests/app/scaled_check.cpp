// Checks a screenshot of the card drawn in card pixels of `scale` device pixels each, on a card
// screen of W x H card pixels (the web page on a high-density screen, or a phone): the shot is
// W x scale by H x scale device pixels, give or take one (the card's size is a whole number of
// card pixels).
// - picture: the background, sampled as the renderer samples it (linearly, its texels at their
//   centres, the texture's transparent border beyond its edges), where nothing covers it, and the
//   black around it, each for at least `min_percent` of the pixels; the greeting words' band and
//   the banner's box (a card pixel around each, which the sampling reaches) are left out. Then the
//   banner: every device pixel whose four nearest texels are all non-black banner pixels (where
//   its keyed edge plays no part) equals the banner sampled the same way. With "alone" the shot is
//   the card's first picture, the background alone: nothing is left out, and there is no banner.
// - word: the greeting word's sprite as the card makes it at 96 dpi (the face the page carries):
//   every column and row it inks solidly has pure word colour within its stretch of the shot, with
//   three card pixels of slack each way, and none of its solid pixels lies in the banner's box (a
//   card pixel around it), where the banner would cover it (each glyph's advance is rounded to whole pixels at either
//   em, which moves the later glyphs of the larger one: by up to 2.7 card pixels, measured by the
//   sprites' own test).
// - snow: two shots some frames apart have ink outside the picture's and the banner's device
//   boxes, and differ there.
// At a scale below 1 (a desktop window lower than 840 pixels: 768/840 at 1366 x 768) the
// background was measured off by 4 at most and the banner by 8, so 8 there; and a word's thin
// strokes keep no pure colour, so its ink is its colour's channel bright and well above the others.
// A colour counts as equal within a tolerance per channel: the GPU's sampler weighs the texels
// with fixed-point fractions and rounds its own way. Measured in Chromium (SwiftShader's WebGL)
// against the pictures sampled here in doubles: at scale 2 every device pixel of the first
// picture's background (1,920,000, its edges included) and of the banner is off by 1 at most; at
// the scales of a phone's window (1.4625 and 1.95) the background by 2 and the banner by 3, where
// its letters' edges are steep. So 1 for a whole scale, 3 for any other.
// Usage: scaled_check picture <shot.png> <background.png> <banner.png> <W> <H> <scale> <min_percent> [alone]
//        scaled_check word <shot.png> <W> <H> <scale> holidays|happy
//        scaled_check snow <first.png> <later.png> <W> <H> <scale>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/card_layout.h"
#include "assets/text_sprite.h"
#include "runtime/draw.h"
#include "runtime/font.h"
#include "runtime/packer.h"
#include "runtime/platform/embedded_font.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"
#include "tests/app/screenshot.h"

namespace {

int tolerance = 1;

using Colour = std::array<double, 3>;

struct Card {
  int width = 0;  // card pixels
  int height = 0;
  double scale = 1.0;
};

const unsigned char* at(const Rgb& shot, int x, int y) {
  return &shot.px[static_cast<std::size_t>((static_cast<long>(y) * shot.width + x) * 3)];
}

bool near(const unsigned char* s, const Colour& want) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(s[c] - want[static_cast<std::size_t>(c)]) > tolerance) return false;
  return true;
}

// A picture's texel, the transparent border (black) beyond its edges.
Colour texel(const Rgb& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return {0, 0, 0};
  const unsigned char* p = at(picture, x, y);
  return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

// The picture sampled linearly at (u, v) in texels (texel i's centre at i + 0.5), and the four
// texels it weighs.
struct Sample {
  Colour colour{};
  int x0 = 0;
  int y0 = 0;
};
Sample sample(const Rgb& picture, double u, double v) {
  const double tx = u - 0.5;
  const double ty = v - 0.5;
  Sample s;
  s.x0 = static_cast<int>(std::floor(tx));
  s.y0 = static_cast<int>(std::floor(ty));
  const double fx = tx - s.x0;
  const double fy = ty - s.y0;
  const Colour a = texel(picture, s.x0, s.y0), b = texel(picture, s.x0 + 1, s.y0);
  const Colour c = texel(picture, s.x0, s.y0 + 1), d = texel(picture, s.x0 + 1, s.y0 + 1);
  for (std::size_t k = 0; k < 3; ++k) {
    s.colour[k] = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
  }
  return s;
}

// Where a device pixel's centre falls, in card pixels.
double card_at(int device, double scale) { return (device + 0.5) / scale; }

bool in_box(double x, double y, double left, double top, double w, double h, double margin) {
  return x >= left - margin && x < left + w + margin && y >= top - margin && y < top + h + margin;
}

bool load_shot(const char* path, const Card& card, Rgb& shot) {
  if (!load(path, shot)) {
    std::fprintf(stderr, "scaled_check: cannot read %s\n", path);
    return false;
  }
  const double w = card.width * card.scale;
  const double h = card.height * card.scale;
  if (std::abs(shot.width - w) > 1.0 || std::abs(shot.height - h) > 1.0) {
    std::printf("%s is %d x %d, expected %.1f x %.1f\n", path, shot.width, shot.height, w, h);
    return false;
  }
  return true;
}

int picture(const char* shot_file, const char* background_file, const char* banner_file, const Card& card,
            double min_percent, bool alone) {
  Rgb shot, background, banner;
  if (!load_shot(shot_file, card, shot)) return 1;
  if (!load(background_file, background) || !load(banner_file, banner)) {
    std::fprintf(stderr, "scaled_check: cannot read %s or %s\n", background_file, banner_file);
    return 2;
  }
  const CardPoint bg = background_position(card.width, card.height);
  const CardPoint bn = banner_position(card.width, card.height);
  // The largest difference of a pixel counted equal, and of one that is not (a flake over it).
  long inside = 0, inside_equal = 0, outside = 0, outside_black = 0, equal_worst = 0, worst = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const double cx = card_at(x, card.scale), cy = card_at(y, card.scale);
      if (!alone && in_box(cx, cy, bn.x, bn.y, banner_width, banner_height, 1.0)) continue;
      const unsigned char* s = at(shot, x, y);
      if (in_box(cx, cy, bg.x, bg.y, picture_width, picture_height, 0.0)) {
        if (!alone && cy >= bg.y + picture_height - word_height - 1) continue;  // the words' band
        const Sample want = sample(background, cx - bg.x, cy - bg.y);
        ++inside;
        long differ = 0;
        for (std::size_t c = 0; c < 3; ++c) differ = std::max(differ, std::lround(std::abs(s[c] - want.colour[c])));
        if (near(s, want.colour)) {
          ++inside_equal;
          equal_worst = std::max(equal_worst, differ);
        } else {
          worst = std::max(worst, differ);
        }
      } else {
        ++outside;
        outside_black += (s[0] | s[1] | s[2]) == 0;
      }
    }
  }
  int shown = 0, wrong = 0;
  for (int y = alone ? shot.height : static_cast<int>(std::floor(bn.y * card.scale));
       y < std::min(shot.height, static_cast<int>(std::ceil((bn.y + banner_height) * card.scale))); ++y) {
    for (int x = std::max(0, static_cast<int>(std::floor(bn.x * card.scale)));
         x < std::min(shot.width, static_cast<int>(std::ceil((bn.x + banner_width) * card.scale))); ++x) {
      if (y < 0) continue;
      const Sample want = sample(banner, card_at(x, card.scale) - bn.x, card_at(y, card.scale) - bn.y);
      bool solid = true;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const Colour t = texel(banner, want.x0 + dx, want.y0 + dy);
          const bool inside_banner =
              want.x0 + dx >= 0 && want.y0 + dy >= 0 && want.x0 + dx < banner.width && want.y0 + dy < banner.height;
          solid = solid && inside_banner && (t[0] != 0 || t[1] != 0 || t[2] != 0);
        }
      }
      if (!solid) continue;
      ++shown;
      const unsigned char* s = at(shot, x, y);
      if (!near(s, want.colour)) {
        if (wrong < 5) {
          std::fprintf(stderr, "banner at device (%d, %d): (%d, %d, %d), sampled (%.1f, %.1f, %.1f)\n", x, y, s[0],
                       s[1], s[2], want.colour[0], want.colour[1], want.colour[2]);
        }
        ++wrong;
      }
    }
  }
  const double in_pct = inside ? 100.0 * static_cast<double>(inside_equal) / static_cast<double>(inside) : 0;
  const double out_pct = outside ? 100.0 * static_cast<double>(outside_black) / static_cast<double>(outside) : 100;
  std::printf(
      "background at card (%d, %d) x %g: %.2f%% of %ld device pixels within %d (off by %ld at most there, "
      "by up to %ld elsewhere); outside: %.2f%% of %ld black; banner: %d device pixels checked, %d wrong\n",
      bg.x, bg.y, card.scale, in_pct, inside, tolerance, equal_worst, worst, out_pct, outside, shown, wrong);
  return in_pct >= min_percent && out_pct >= min_percent && (alone || shown > 0) && wrong == 0 ? 0 : 1;
}

int word(const char* shot_file, const Card& card, bool odd) {
  Rgb shot;
  if (!load_shot(shot_file, card, shot)) return 1;
  platform::HeadlessPlatform side;
  side.dpi = 96.0;
  platform::FontFace face;
  platform::embedded_font_face(face);
  side.font_face = face;
  platform::install(&side);
  packer_init();
  packer_register_lzma();
  sprite_init();
  screen_open(640, 480, 32, "scaled_check", 1);
  font_load(font_words, "Times", word_font_points);
  const int number = odd ? sprite_odd_word : sprite_even_word;
  const int width = odd ? odd_word_width : even_word_width;
  const Colour colour = odd ? Colour{255, 0, 0} : Colour{0, 255, 0};
  make_text_sprite(
      number, odd ? " Happy" : "Holidays !!!", width, word_height,
      make_rgba(static_cast<int>(colour[0]), static_cast<int>(colour[1]), static_cast<int>(colour[2]), 255));
  const Sprite* s = sprite_find(number);
  if (s == nullptr) {
    std::printf("the word sprite could not be made\n");
    return 1;
  }
  const CardPoint place =
      odd ? odd_word_position(card.width, card.height) : even_word_position(card.width, card.height);
  const CardPoint bn = banner_position(card.width, card.height);
  const double k = card.scale;
  // Whether the device pixels over card columns [x0, x1) and rows [y0, y1), the slack wider each
  // way, hold the word's pure colour.
  constexpr double slack = 3.0;
  // A card pixel smaller than a device pixel (a window lower than 840) blends a thin stroke with
  // what lies under it, so no device pixel of it keeps the pure colour: there the word's ink is a
  // pixel whose word channel is bright and above the others by a quarter of the range at least.
  const auto word_ink = [&](const unsigned char* px) {
    if (k >= 1.0) return near(px, colour);
    const int c = colour[0] > 0 ? 0 : 1;
    for (int other = 0; other < 3; ++other) {
      if (other != c && px[other] > px[c] - 64) return false;
    }
    return px[c] >= 200;
  };
  const auto inked = [&](double x0, double x1, double y0, double y1) {
    const int left = std::max(0, static_cast<int>(std::floor((x0 - slack) * k)));
    const int right = std::min(shot.width, static_cast<int>(std::ceil((x1 + slack) * k)));
    const int top = std::max(0, static_cast<int>(std::floor((y0 - slack) * k)));
    const int bottom = std::min(shot.height, static_cast<int>(std::ceil((y1 + slack) * k)));
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (word_ink(at(shot, x, y))) return true;
    return false;
  };
  std::vector<bool> column(static_cast<std::size_t>(s->width), false), row(static_cast<std::size_t>(s->height), false);
  long solid = 0, solid_shown = 0, under_banner = 0;
  for (int y = 0; y < s->height; ++y) {
    for (int x = 0; x < s->width; ++x) {
      const int cx = place.x + x, cy = place.y + y;
      if (s->pixels[(y * s->width + x) * 4 + 3] != 255) continue;
      if (in_box(cx + 0.5, cy + 0.5, bn.x, bn.y, banner_width, banner_height, 1.0)) ++under_banner;
      column[static_cast<std::size_t>(x)] = row[static_cast<std::size_t>(y)] = true;
      ++solid;
      const int dx = static_cast<int>((cx + 0.5) * k), dy = static_cast<int>((cy + 0.5) * k);
      if (dx >= 0 && dy >= 0 && dx < shot.width && dy < shot.height && near(at(shot, dx, dy), colour)) ++solid_shown;
    }
  }
  int columns = 0, columns_missing = 0, first_missing = -1, rows = 0, rows_missing = 0;
  for (int x = 0; x < s->width; ++x) {
    if (!column[static_cast<std::size_t>(x)]) continue;
    ++columns;
    if (!inked(place.x + x, place.x + x + 1, place.y, place.y + word_height)) {
      if (columns_missing++ == 0) first_missing = x;
    }
  }
  for (int y = 0; y < s->height; ++y) {
    if (!row[static_cast<std::size_t>(y)]) continue;
    ++rows;
    if (!inked(place.x, place.x + width, place.y + y, place.y + y + 1)) ++rows_missing;
  }
  const double pct = solid ? 100.0 * static_cast<double>(solid_shown) / static_cast<double>(solid) : 0;
  std::printf(
      "%s at card (%d, %d) x %g: %d of %d inked columns missing (the first %d), %d of %d rows missing; "
      "%.1f%% of %ld solid pixels in its colour, %ld under the banner\n",
      odd ? "\" Happy\"" : "\"Holidays !!!\"", place.x, place.y, k, columns_missing, columns, first_missing,
      rows_missing, rows, pct, solid, under_banner);
  screen_close();
  sprite_release();
  screen_window_destroy();
  font_release_all();
  platform::install(nullptr);
  // Between texel centres (a scale that is not whole) thin strokes hold few pure pixels: a quarter
  // of the solid ones tells the word from none (0% where it is not).
  return solid > 0 && columns_missing == 0 && rows_missing == 0 && under_banner == 0 && pct >= 25.0 ? 0 : 1;
}

int snow(const char* first_file, const char* later_file, const Card& card) {
  Rgb first, later;
  if (!load_shot(first_file, card, first) || !load_shot(later_file, card, later)) return 1;
  const CardPoint bg = background_position(card.width, card.height);
  const CardPoint bn = banner_position(card.width, card.height);
  long outside = 0, ink_first = 0, ink_later = 0, differ = 0;
  for (int y = 0; y < first.height; ++y) {
    for (int x = 0; x < first.width; ++x) {
      const double cx = card_at(x, card.scale), cy = card_at(y, card.scale);
      if (in_box(cx, cy, bg.x, bg.y, picture_width, picture_height, 0.0) ||
          in_box(cx, cy, bn.x, bn.y, banner_width, banner_height, 0.0)) {
        continue;
      }
      const unsigned char* a = at(first, x, y);
      const unsigned char* b = at(later, x, y);
      ++outside;
      ink_first += (a[0] | a[1] | a[2]) != 0;
      ink_later += (b[0] | b[1] | b[2]) != 0;
      differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    }
  }
  std::printf("outside the picture and the banner (%ld device pixels): ink on %ld, then on %ld; %ld changed\n", outside,
              ink_first, ink_later, differ);
  return ink_first > 0 && ink_later > 0 && differ > 0 ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: scaled_check picture shot.png background.png banner.png W H scale min_percent [alone]\n"
               "       scaled_check word shot.png W H scale holidays|happy\n"
               "       scaled_check snow first.png later.png W H scale\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  const auto card_from = [&](int i) {
    const Card card{std::atoi(argv[i]), std::atoi(argv[i + 1]), std::atof(argv[i + 2])};
    tolerance = card.scale == std::floor(card.scale) ? 1 : card.scale < 1.0 ? 8 : 3;
    return card;
  };
  if (mode == "picture" && (argc == 9 || (argc == 10 && std::string(argv[9]) == "alone"))) {
    return picture(argv[2], argv[3], argv[4], card_from(5), std::atof(argv[8]), argc == 10);
  }
  if (mode == "word" && argc == 7) {
    const std::string which = argv[6];
    if (which != "holidays" && which != "happy") return usage();
    return word(argv[2], card_from(3), which == "happy");
  }
  if (mode == "snow" && argc == 7) return snow(argv[2], argv[3], card_from(4));
  return usage();
}
