// Checks the greeting word in a screenshot of the card: makes sprite 6 ("Holidays !!!") the way the
// card does, on the headless platform at the given text dpi, and finds it in the screenshot. Every
// fully opaque pixel of the word must be pure green there with the box's top-left corner at
// (W/2 + 90, H/2 + 220), and at no nearby offset. Prints the height of the word's ink in rows.
// Pixels under the banner's box are left out. `happy` checks sprite 5 (" Happy", pure red) in its
// place instead; `carried` makes the word
// from the face the web page carries instead of the system's font; `card=<slot file>` checks the
// words of the card whose slot bytes the file holds (snowcard_embed --slot), at their sizes and
// on their lines, in place of the standard words (a word of two lines stands higher by as much as
// its sprite is taller).
// Usage: words_check <screenshot.png> <W> <H> <dpi> [holidays|happy] [carried] [card=<slot file>]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/card_layout.h"
#include "assets/card_slot.h"
#include "tests/app/screenshot.h"
#include "assets/text_sprite.h"
#include "runtime/draw.h"
#include "runtime/font.h"
#include "runtime/packer.h"
#include "runtime/platform/embedded_font.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"

namespace {

bool odd_word = false;  // the word checked is " Happy" in red, else "Holidays !!!" in green

bool pure_green(const Rgb& shot, int x, int y) {
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return false;
  const unsigned char* p = &shot.px[static_cast<std::size_t>((y * shot.width + x) * 3)];
  return odd_word ? p[0] == 255 && p[1] == 0 && p[2] == 0 : p[0] == 0 && p[1] == 255 && p[2] == 0;
}

// The banner's box, drawn after the word: on a small screen it covers part of " Happy".
CardPoint banner_at{};

bool under_banner(int x, int y) {
  return x >= banner_at.x && x < banner_at.x + banner_width && y >= banner_at.y && y < banner_at.y + banner_height;
}

// Opaque word pixels outside the banner that are not in the word's colour when the box's corner
// is at (left, top).
int misses(const Rgb& shot, const Sprite& word, int left, int top, int& opaque) {
  int wrong = 0;
  opaque = 0;
  for (int y = 0; y < word.height; ++y) {
    for (int x = 0; x < word.width; ++x) {
      if (word.pixels[(y * word.width + x) * 4 + 3] != 255 || under_banner(left + x, top + y)) continue;
      ++opaque;
      if (!pure_green(shot, left + x, top + y)) ++wrong;
    }
  }
  return wrong;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: words_check shot.png W H dpi [holidays|happy] [carried] [card=<slot file>]\n";
  if (argc < 5 || argc > 8) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  bool carried = false;
  CardData card;  // the standard words, unless a slot file names others
  std::vector<std::uint8_t> slot;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "happy") odd_word = true;
    else if (arg == "carried") carried = true;
    else if (arg.starts_with("card=")) {
      std::ifstream in(arg.substr(5), std::ios::binary);
      slot.assign(std::istreambuf_iterator<char>(in), {});
      std::string why;
      if (!in || !card_slot_read(slot, card, why)) {
        std::fprintf(stderr, "words_check: %s: %s\n", arg.c_str() + 5, in ? why.c_str() : "cannot be read");
        return 2;
      }
    } else if (arg != "holidays") {
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
  }
  Rgb shot;
  if (!load(argv[1], shot)) {
    std::fprintf(stderr, "words_check: cannot read %s\n", argv[1]);
    return 2;
  }
  const int w = std::atoi(argv[2]);
  const int h = std::atoi(argv[3]);
  if (shot.width != w || shot.height != h) {
    std::printf("screenshot is %d x %d, expected %d x %d\n", shot.width, shot.height, w, h);
    return 1;
  }

  platform::HeadlessPlatform side;
  side.dpi = std::atof(argv[4]);
  if (carried) {
    platform::FontFace face;
    platform::embedded_font_face(face);
    side.font_face = face;
    side.symbol_face.emplace();
    platform::embedded_symbol_font_face(*side.symbol_face);
  }
  platform::install(&side);
  packer_init();
  packer_register_lzma();
  sprite_init();
  screen_open(640, 480, 32, "words_check", 1);
  int shown_height = word_height;  // taller for a word set on two lines
  if (odd_word) {
    font_load(font_words, "Times", card.odd_word_points);
    shown_height =
        make_text_sprite(sprite_odd_word, card.odd_word, odd_word_width, word_height, make_rgba(255, 0, 0, 255));
  } else {
    font_load(font_words, "Times", card.even_word_points);
    shown_height =
        make_text_sprite(sprite_even_word, card.even_word, even_word_width, word_height, make_rgba(0, 255, 0, 255));
  }
  const Sprite* word = sprite_find(odd_word ? sprite_odd_word : sprite_even_word);
  if (word == nullptr) {
    std::printf("the word sprite could not be made\n");
    return 1;
  }

  banner_at = banner_position(w, h);
  const CardPoint at = odd_word ? odd_word_position(w, h, shown_height) : even_word_position(w, h, shown_height);
  const int left = at.x;
  const int top = at.y;
  int opaque = 0;
  const int wrong = misses(shot, *word, left, top, opaque);
  int best_elsewhere = opaque;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      if (dx == 0 && dy == 0) continue;
      int n = 0;
      const int m = misses(shot, *word, left + dx, top + dy, n);
      if (m < best_elsewhere) best_elsewhere = m;
    }
  }
  // The ink's height: the rows of the word's box (and a margin around it) holding pure green.
  int first = -1;
  int last = -1;
  for (int y = top - 10; y < top + word->height + 10; ++y) {
    for (int x = left - 10; x < left + word->width + 10; ++x) {
      if (!pure_green(shot, x, y)) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  const int ink_rows = first < 0 ? 0 : last - first + 1;
  std::printf("word at dpi %s: %d of %d opaque pixels in its colour at (%d, %d), at best %d missing elsewhere; "
              "ink %d rows\n",
              argv[4], opaque - wrong, opaque, left, top, best_elsewhere, ink_rows);
  std::printf("ink_rows=%d\n", ink_rows);

  screen_close();
  sprite_release();
  screen_window_destroy();
  font_release_all();
  platform::install(nullptr);
  return opaque > 0 && wrong == 0 && best_elsewhere > 0 ? 0 : 1;
}
