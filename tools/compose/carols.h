// The maker's shelf of tunes beside the card's own carol: traditional melodies in the public
// domain, each arranged for the same four channels and instruments, each jumping back to its start.
#pragma once

#include <string>
#include <vector>

#include "mod_file.h"

namespace compose {

// "Silent Night" (Franz Xaver Gruber, 1818): three verses in 6/8, celesta and bass, about 77 s.
Module silent_night();
// "Deck the Halls" (Welsh, 18th century): twice through in 4/4 with sleigh bells, about 64 s.
Module deck_the_halls();
// "O Christmas Tree" (German folk tune, 1824 words): three times through in 3/4, about 67 s.
Module o_christmas_tree();
// "We Wish You a Merry Christmas" (English West Country): three times through in 3/4, about 67 s.
Module we_wish_you();
// "Auld Lang Syne" (Scottish, Burns 1788): twice through in 4/4, slow, about 82 s.
Module auld_lang_syne();

struct ShelfTune {
  std::string file;  // the module's file name under tunes/
  Module (*make)();
};

// The shelf's tunes in the order the maker offers them after the carol.
const std::vector<ShelfTune>& shelf_tunes();

}  // namespace compose
