// The maker's shelf of tunes beside the card's own carol: traditional melodies in the public
// domain, each arranged for the same four channels and instruments, each jumping back to its start.
#pragma once

#include <string>
#include <vector>

#include "mod_file.h"

namespace compose {

struct ShelfTune {
  std::string file;  // the module's file name under tunes/
  Module module;
};

// The shelf's tunes in the order the maker offers them after the carol: "Silent Night" (Franz
// Xaver Gruber, 1818; three verses in 6/8, about 77 s), "Deck the Halls" (Welsh, 18th century;
// twice through with sleigh bells, 64 s), "O Christmas Tree" (German folk tune; three times in
// 3/4, 66 s), "We Wish You a Merry Christmas" (English West Country; three times in 3/4, 66 s) and
// "Auld Lang Syne" (Scottish, printed with Burns's words in 1788; twice, slow, 82 s).
std::vector<ShelfTune> shelf_tunes();

}  // namespace compose
