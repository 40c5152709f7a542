// Writes a card's slot bytes into the one slot of a program's file.
#include "assets/embed/program_slot_fill.h"

#include <algorithm>

#include "assets/card_slot.h"

// Searches the whole program for the marker, then checks the number of matches, the slot's length
// and the card's size before the first byte is written, so a refusal leaves the span untouched.
// The bytes are edited in place and their number stays the same.
bool program_slot_fill(std::span<std::uint8_t> program, std::span<const std::uint8_t> card, std::string& why) {
  const auto marker = std::span(reinterpret_cast<const std::uint8_t*>(program_slot_marker), program_slot_marker_size);
  std::size_t found = 0, count = 0;
  // The search resumes one byte after each match, so overlapping matches count too.
  for (auto it = program.begin();; ++it) {
    it = std::search(it, program.end(), marker.begin(), marker.end());
    if (it == program.end()) break;
    found = static_cast<std::size_t>(it - program.begin());
    ++count;
  }
  if (count != 1) {
    why = count == 0 ? "the program has no slot for a card's data"
                     : "the program has " + std::to_string(count) + " places that look like its slot";
    return false;
  }
  const std::size_t room = program_slot_capacity - program_slot_marker_size;
  if (program.size() - found < program_slot_capacity) {
    why = "the program's slot is cut short: " + std::to_string(program.size() - found) + " bytes from its marker";
    return false;
  }
  if (card.size() > room) {
    why = "the card's data is " + std::to_string(card.size()) + " bytes; the program's slot holds " +
          std::to_string(room);
    return false;
  }
  const auto at = program.begin() + static_cast<std::ptrdiff_t>(found + program_slot_marker_size);
  std::copy(card.begin(), card.end(), at);
  // Zeroes cover what a longer card may have left behind; an empty card zeroes the whole room.
  std::fill(at + static_cast<std::ptrdiff_t>(card.size()), at + static_cast<std::ptrdiff_t>(room), 0);
  return true;
}
