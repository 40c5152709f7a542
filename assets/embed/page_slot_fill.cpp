// Writes a card's slot bytes, as text, into a card page's slot element.
#include "assets/embed/page_slot_fill.h"

#include <string_view>

#include "assets/card_layout.h"
#include "assets/card_slot.h"
#include "assets/embed/words_file.h"

bool page_slot_fill(std::string& page, std::span<const std::uint8_t> card, std::string& why) {
  const std::string_view open = page_slot_open;
  std::size_t found = std::string::npos, count = 0;
  for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
    found = at;
    ++count;
  }
  if (count != 1) {
    why = count == 0 ? "the page has no slot for a card's data"
                     : "the page has " + std::to_string(count) + " places that look like its slot";
    return false;
  }
  const std::size_t start = found + open.size();
  const std::size_t end = page.find(page_slot_close, start);
  if (end == std::string::npos) {
    why = "the page's slot has no end (" + std::string(page_slot_close) + ")";
    return false;
  }
  CardData data;
  if (!card.empty() && !card_slot_read(card, data, why)) {
    why = "the card's data does not read: " + why;
    return false;
  }
  page.replace(start, end - start, card_slot_text(card));
  // A card with words of its own names its page after its first line; the page's title stays
  // otherwise. The title goes before the slot, so the slot's place found above is kept.
  const std::string title = words_page_title(data.odd_word);
  if (!card.empty() && data.odd_word != standard_odd_word && !title.empty()) {
    const std::size_t open_title = page.find("<title>");
    const std::size_t close_title = page.find("</title>", open_title);
    if (open_title < found && close_title != std::string::npos && close_title < found) {
      page.replace(open_title + 7, close_title - open_title - 7, title);
    }
  }
  return true;
}
