// Writing a card's data into a program's file, where the program's slot is (see
// assets/card_slot.h). Kept out of the card's own code, which must hold the slot's marker once.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Finds the one slot in a program's bytes and writes `card` (card_slot_bytes) after its marker,
// zeroing the rest of the slot; nothing outside the slot changes. False, with `why` set and the
// program untouched, when the program holds no slot or more than one, or the card does not fit.
bool program_slot_fill(std::span<std::uint8_t> program, std::span<const std::uint8_t> card, std::string& why);
