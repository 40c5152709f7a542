// The card's tune: "Jingle Bells" (James Lord Pierpont, 1857; public domain), arranged for four
// channels: lead melody, bass, celesta and sleigh-bell percussion.
#pragma once

#include "mod_file.h"

namespace compose {

// Verse, chorus, chorus again, then a jump back to the verse: about 69 seconds per pass.
Module jingle_bells();

}  // namespace compose
