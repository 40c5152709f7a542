// The story of one run: services up, the display measured, the screen opened, the assets made,
// the first picture drawn, the frame loop (which follows a screen that changes its size under it,
// as a page's may, and keeps display time: frame_counter counts 1/60 s since the first picture,
// see frame_clock.h), and every service released in a fixed order.
#include "app/card.h"

#include <algorithm>
#include <cstdio>

#include "app/frame_clock.h"

#include "assets/data_block.h"
#include "assets/sprite_preparation.h"
#include "assets/text_sprite.h"
#include "runtime/data.h"
#include "runtime/desktop.h"
#include "runtime/draw.h"
#include "runtime/font.h"
#include "runtime/image.h"
#include "runtime/keyboard.h"
#include "runtime/memory.h"
#include "runtime/music.h"
#include "runtime/packer.h"
#include "runtime/picture.h"
#include "runtime/screen.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "snow/flakes.h"

namespace {

CardState card;
FrameClock frame_clock;

// What the card's layout follows: the screen's size and scale it was laid out for, and the card's
// data, whose words are made again at a new scale.
struct Followed {
  int screen_width = 0;
  int screen_height = 0;
  double scale = 1.0;
  const CardData* data = nullptr;
};
Followed followed;

// The runtime's services in their start-up order; the decoders' order is the order in which
// they are offered a picture.
void start_services() {
  picture_register_bmp();
  music_init();
  packer_init();
  picture_register_j2k();
  picture_register_png();
  packer_register_lzma();
}

// The greeting words, each at its size; the font's size in pixels follows the desktop's text dpi and
// the screen's scale. The standard words share one size, so the font is loaded once.
void make_words(const CardData& data) {
  font_load(font_words, "Times", data.odd_word_points);
  card.odd_word_height =
      make_text_sprite(sprite_odd_word, data.odd_word, odd_word_width, word_height, make_rgba(255, 0, 0, 255));
  if (data.even_word_points != data.odd_word_points) font_load(font_words, "Times", data.even_word_points);
  card.even_word_height =
      make_text_sprite(sprite_even_word, data.even_word, even_word_width, word_height, make_rgba(0, 255, 0, 255));
}

void make_assets(const CardData& data) {
  // The background block first, then the music block; both buffers live until shutdown. The
  // background sprite is made before the module is unpacked over the picture's bytes.
  data_restore(data.background_block);
  card.asset_buffer = decode_data_block(data.background_length - 1);
  if (!card.background_gave_way) sprite_load_memory(sprite_background, card.asset_buffer, data.background_length);
  data_restore(data.music_block);
  std::uint8_t* packed = decode_data_block(data.music_packed_length - 1);
  unpack_memory(packed, data.music_packed_length, card.asset_buffer, data.module_length, packer_lzma);
  music_load_memory(music_carol, card.asset_buffer, data.module_length);
  prepare_flake_and_banner_sprites(data);
  make_words(data);
}

void note_screen() {
  followed.screen_width = screen_width_now();
  followed.screen_height = screen_height_now();
  followed.scale = screen_scale();
}

// The screen took a new size or scale under the running card (a page's window resized, a phone
// turned; a desktop's screen never does): the card lays itself out on the display's new size as a
// start on it would, the snow spreads over the new field, and the words are rasterised again at a
// new scale.
void follow_screen() {
  if (!screen_is_open()) return;
  if (screen_width_now() == followed.screen_width && screen_height_now() == followed.screen_height &&
      screen_scale() == followed.scale) {
    return;
  }
  const bool rescaled = screen_scale() != followed.scale;
  note_screen();
  desktop_examine();
  const int width = desktop_width(0);
  const int height = desktop_height(0);
  if (width > 0 && height > 0) {
    fit_flakes(card.screen_width, card.screen_height, width, height);
    card.screen_width = width;
    card.screen_height = height;
  }
  if (rescaled && followed.data != nullptr) make_words(*followed.data);
}

void draw_background() {
  const CardPoint at = background_position(card.screen_width, card.screen_height);
  sprite_draw(sprite_background, at.x, at.y);
}

// Each service goes before the services it uses: the music stops before the sound output goes;
// the screen closes (freeing every sprite) before the graphics interface and the window go;
// memory blocks go last.
void release_services() {
  packer_release();
  music_release();
  sound_release();
  keyboard_release();
  screen_close();
  sprite_release();
  screen_window_destroy();
  font_release_all();
  desktop_release();
  image_release_all();
  picture_release();
  memory_release_all();
}

}  // namespace

WordPlacement greeting_word(int music_row, int screen_width, int screen_height) {
  if (music_row % 2 != 0) {
    const CardPoint at = odd_word_position(screen_width, screen_height, card.odd_word_height);
    return {sprite_odd_word, at.x, at.y};
  }
  const CardPoint at = even_word_position(screen_width, screen_height, card.even_word_height);
  return {sprite_even_word, at.x, at.y};
}

const CardState& card_state() { return card; }

bool card_start(const CardData& data) {
  card = CardState{};
  frame_clock = FrameClock{};
  data_set_area(data.area);
  start_services();

  desktop_examine();
  card.screen_width = desktop_width(0);
  card.screen_height = desktop_height(0);

  sound_init();
  sprite_init();
  keyboard_init();
  set_window_icon(data);
  // A hint: the background's picture decodes on a thread of its own while the screen opens.
  picture_decode_ahead(data_block_copy(data.background_block, data.background_length));
  bool opened = screen_open(card.screen_width, card.screen_height, desktop_depth(0), "Merry Christmas", 1) != 0;
  // The screen comes before the background: where the opening fails while the picture decodes
  // (memory short, the renderer's libraries refused theirs), the picture is let go and the opening
  // tried once more; the card then runs without its background rather than not at all.
  if (!opened && picture_decode_ahead_let_go()) {
    card.background_gave_way = true;
    opened = screen_open(card.screen_width, card.screen_height, desktop_depth(0), "Merry Christmas", 1) != 0;
  }
  if (!opened) {
    std::fprintf(stderr, "snowcard: cannot open the screen: %s\n", screen_error().c_str());
    release_services();
    return false;
  }

  followed = Followed{.data = &data};
  note_screen();
  make_assets(data);
  seed_flakes(card.screen_width);

  screen_clear(0);
  draw_background();
  music_play(music_carol);
  return true;
}

bool card_frame_pass() {
  // The card ends on Escape or on a termination signal (SIGINT, SIGTERM, the session's end), each
  // as it stood when this pass began.
  const bool end_asked = screen_terminate_requested();
  keyboard_examine();
  screen_flip();
  follow_screen();
  screen_clear(0);
  // The frame due when this pass's picture shows; the snow moves through every frame up to it, and
  // is drawn in that one (moved and drawn at once in the last frame's pass, as at 60 Hz in every
  // pass; drawn again unmoved when no new frame is due).
  const std::int64_t presented = screen_presented_at();
  const int due = std::min(last_frame, presented >= 0 ? frame_clock.frame_after_present(presented, card.frame_counter)
                                                      : frame_clock.frame_without_present(card.frame_counter));
  while (card.frame_counter + 1 < due) {
    ++card.frame_counter;
    move_flakes(card.frame_counter, card.screen_height);
  }
  const bool new_frame = card.frame_counter < due;
  if (new_frame) ++card.frame_counter;
  draw_background();
  if (new_frame) {
    move_and_draw_flakes(card.frame_counter, card.screen_height);
  } else {
    draw_flakes(card.frame_counter);
  }
  const WordPlacement word = greeting_word(music_position(music_carol), card.screen_width, card.screen_height);
  sprite_draw_keyed(word.sprite, word.x, word.y);
  const CardPoint banner = banner_position(card.screen_width, card.screen_height);
  sprite_draw_keyed(sprite_banner, banner.x, banner.y);
  if (end_asked || key_pushed(key_escape)) return true;
  return card.frame_counter == last_frame;
}

void card_shutdown() { release_services(); }

int card_run(const CardData& data) {
  if (card_start(data)) {
    while (!card_frame_pass()) {
    }
    card_shutdown();
  }
  return 0;
}
