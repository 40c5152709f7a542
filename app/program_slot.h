// This program's slot for a card's data (see program_slot_fill): the build leaves it empty, so the
// card shows the data compiled into it, until a maker writes a card there.
#pragma once

#include <cstdint>

#include "assets/card_slot.h"

extern "C" std::uint8_t snowcard_program_slot[program_slot_capacity];
