// The card's run: start-up, the frame loop and shutdown, over whatever platform side is installed.
#pragma once

#include <cstdint>

#include "assets/card_data.h"
#include "assets/card_layout.h"
#include "runtime/keyboard.h"

// The program's own state, zeroed at entry.
struct CardState {
  int screen_width = 0;
  int screen_height = 0;
  int frame_counter = 0;
  std::uint8_t* asset_buffer = nullptr;
  bool background_gave_way = false;  // the background's picture was let go for the screen's opening
  // The words' sprites' shown heights: word_height, or more for a word set on two lines.
  int odd_word_height = word_height;
  int even_word_height = word_height;
};

// Where a greeting word goes: odd music rows show `sprite_odd_word` (" Happy" unless the card has its own
// words), every other row `sprite_even_word` ("Holidays !!!"); a word of two lines stands higher by as much
// as it is taller (the heights of the running card's words).
struct WordPlacement {
  int sprite;
  int x;
  int y;
};
WordPlacement greeting_word(int music_row, int screen_width, int screen_height);

// Runs the whole card and returns the exit code (always 0).
int card_run(const CardData& data);
// The same run in three steps. card_start returns false (after shutting down and saying why on
// stderr) when the screen cannot be opened, even once the picture decoded ahead has given way;
// card_frame_pass returns true when the loop ends.
bool card_start(const CardData& data);
bool card_frame_pass();
void card_shutdown();
// The state of the last run, for tests.
const CardState& card_state();
