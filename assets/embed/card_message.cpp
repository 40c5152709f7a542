#include "assets/embed/card_message.h"

#include <filesystem>

std::string_view card_part_name(CardPart part) {
  switch (part) {
    case CardPart::words: return "words";
    case CardPart::picture: return "picture";
    case CardPart::music: return "music";
    case CardPart::flakes: return "flakes";
    case CardPart::banner: return "banner";
    case CardPart::card: break;
  }
  return "card";
}

std::string quoted_file(std::string_view file) {
  return "\u201C" + std::filesystem::path(file).filename().string() + "\u201D";
}

std::vector<std::string> message_details(const std::vector<CardMessage>& messages) {
  std::vector<std::string> lines;
  lines.reserve(messages.size());
  for (const CardMessage& m : messages) lines.push_back(m.details);
  return lines;
}
