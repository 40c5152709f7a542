// A line of the build step, with the field of the card it is about and in two wordings: a sentence
// for the person who makes the card (the file they chose, what is wrong and what to do, with no
// figures), and the exact line the command line prints (the file, the rule, the figure).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The parts of a card a person fills in, each its own field in the card maker; `card` is the card
// as a whole (its folder, the common files, the save).
enum class CardPart { words, picture, music, flakes, banner, card };

struct CardMessage {
  CardPart part = CardPart::card;
  std::string said;     // for a person
  std::string details;  // as the command line prints it
};

// The part's name as the card maker's fields are named: "words", "picture", "music", ...
std::string_view card_part_name(CardPart part);
// The base name of `file` in quotation marks, as a sentence names the file a person chose.
std::string quoted_file(std::string_view file);
// The exact lines, in order.
std::vector<std::string> message_details(const std::vector<CardMessage>& messages);
