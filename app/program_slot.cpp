// The slot's bytes are data of the program's file (its marker is not zero), and they are defined
// here, apart from the code that reads them, so that no compiler takes the empty slot's contents
// for known.
#include "app/program_slot.h"

alignas(16) std::uint8_t snowcard_program_slot[program_slot_capacity] = "snowcard slot 1\n";
