// The card's numbers in one place: the object numbers the program chooses, the sizes of its
// pictures and words, and where each is drawn on a screen of any size. The program, the asset
// preparation, the benchmarks and the tests all read them from here. Header only: no code.
#pragma once

#include <cstddef>

// Object numbers. Making an object under a used number replaces it, so these never overlap
// within one kind.
inline constexpr int sprite_first_flake = 0;  // sprites 0 to 4: the snowflake tiles
inline constexpr int sprite_odd_word = 5;
inline constexpr int sprite_even_word = 6;
inline constexpr int sprite_banner = 11;
inline constexpr int sprite_background = 1000;
inline constexpr int image_first_tile = 1;  // image k + 1 holds tile k
inline constexpr int image_scratch = 100;
inline constexpr int image_banner = 101;
inline constexpr int font_words = 0;
inline constexpr int music_carol = 0;

// The run ends after this frame (32 seconds at 60 Hz).
inline constexpr int last_frame = 1920;

// Sizes. The flake sheet holds five square tiles side by side; tile k starts at column size * k.
inline constexpr int picture_width = 800;
inline constexpr int picture_height = 600;
inline constexpr int flake_tile_size = 32;
inline constexpr int flake_tile_count = 5;
inline constexpr int flake_sheet_width = flake_tile_size * flake_tile_count;
inline constexpr int flake_sheet_height = flake_tile_size;
inline constexpr int banner_width = 550;
inline constexpr int banner_height = 118;
inline constexpr int banner_bottom_gap = 2;  // rows of screen left below the banner
inline constexpr int odd_word_width = 256;
inline constexpr int even_word_width = 310;
inline constexpr int word_height = 80;
inline constexpr int word_font_points = 50;  // the standard words' size, and the largest any word is set in
// A card's own word too wide for its room at word_font_points is set in the largest whole size
// down to this one that fits.
inline constexpr int word_smallest_points = 30;
// A word too wide at word_smallest_points is split at a space into two lines, set in the largest
// size down to this one at which both lines fit: the largest at which "Merry Christmas and a Happy
// New Year" fits the even-row word's room: its wider line, "Merry Christmas and", is 306 of 310
// pixels at 96 dpi at 27 points in Nimbus Roman and in Liberation Serif, too wide at 28.
inline constexpr int word_two_line_smallest_points = 27;
// The heap the start-up's pictures take at once, from the renderer's creation to the first
// picture: the 800 x 600 picture's decoded planes (4 bytes a sample) and the decoder's working
// blocks, the sprites' pixels and their texture page. Where a new page of memory costs a fault
// when first written, the system's part populates this much ahead in one call (see
// runtime/platform/startup_heap.h). Measured on a 2-core VM beside the start-up without it: 12 MB
// shortened the start-up's own work from 146 to 110 ms without raising the peak resident size;
// 16 MB was no faster and raised the peak by 4 MB.
inline constexpr std::size_t picture_heap_bytes = 12 << 20;
// The greeting words a card shows unless its folder brings its own (UTF-8): the odd-row word in
// `sprite_odd_word`, the even-row word in `sprite_even_word`.
inline constexpr const char* standard_odd_word = " Happy";
inline constexpr const char* standard_even_word = "Holidays !!!";

// Positions of top-left corners. Halves of the screen truncate toward zero, so a screen of odd
// size puts the picture half a pixel left of (or above) its centre.
struct CardPoint {
  int x;
  int y;
  friend constexpr bool operator==(CardPoint, CardPoint) = default;
};
// The picture, centred on the screen (cut off on every side of a smaller screen).
constexpr CardPoint background_position(int screen_width, int screen_height) {
  return {screen_width / 2 - picture_width / 2, screen_height / 2 - picture_height / 2};
}
// " Happy" in the picture's bottom-left corner, "Holidays !!!" in its bottom-right corner. A word
// set on two lines is taller (`height`): it grows upward, its bottom edge where a word of one line
// has it.
constexpr CardPoint odd_word_position(int screen_width, int screen_height, int height = word_height) {
  return {screen_width / 2 - picture_width / 2, screen_height / 2 + picture_height / 2 - height};
}
constexpr CardPoint even_word_position(int screen_width, int screen_height, int height = word_height) {
  return {screen_width / 2 + picture_width / 2 - even_word_width, screen_height / 2 + picture_height / 2 - height};
}
// The banner, centred across the bottom of the screen.
constexpr CardPoint banner_position(int screen_width, int screen_height) {
  return {screen_width / 2 - banner_width / 2, screen_height - banner_height - banner_bottom_gap};
}
