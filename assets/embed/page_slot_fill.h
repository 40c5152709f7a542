// Writing a card's data into a card page, where the page's slot is: the element
// #snowcard-slot of runtime/platform/web_page.html, whose text the page reads at start (see
// assets/card_slot.h). A maker page does the same in the browser.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The slot's opening tag, as the page writes it.
inline constexpr char page_slot_open[] = R"(<script type="application/octet-stream" id="snowcard-slot">)";
inline constexpr char page_slot_close[] = "</script>";

// Finds the one slot in a card page and writes `card` (card_slot_bytes) there as text
// (card_slot_text), in place of what it held; an empty `card` empties the slot, and the page shows
// its own card again. A card with a first line of its own also gives the page's <title> (the first
// one before the slot) that line (words_page_title); nothing else outside the slot's text changes.
// False, with `why` set and the page untouched, when the page holds no slot or more than one, the
// slot has no end, or `card` does not read as card data (card_slot_read).
bool page_slot_fill(std::string& page, std::span<const std::uint8_t> card, std::string& why);
