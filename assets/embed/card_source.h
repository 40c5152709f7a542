// The embedded data area of one card and the C++ source that compiles it into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/card_data.h"
#include "assets/embed/block_writer.h"
#include "assets/embed/card_message.h"
#include "assets/embed/words_file.h"

// One input file: the name it is reported and commented under, and its bytes.
struct AssetFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct CardFiles {
  AssetFile background;  // a JPEG 2000 codestream, as the block carries it; empty when `picture` is set
  AssetFile module;
  AssetFile flakes;
  AssetFile banner;
  AssetFile icon;
  std::optional<AssetFile> picture;  // a card's own PNG, JPEG or BMP picture, converted into the background
  std::optional<AssetFile> words;    // a card's own words.txt
};

// The data area, in order: background_block, music_block, flake_sheet, banner_image, icon.
// `data.area` points into `area`, so the layout moves but is never copied.
struct CardLayout {
  std::vector<std::uint8_t> area;
  CardData data;
  DataBlock background_block;  // the blocks as written, for the figures in the source's comments
  DataBlock music_block;
  std::vector<char> words;  // a card's own words, one after the other; `data` views them

  CardLayout() = default;
  CardLayout(CardLayout&&) = default;
  CardLayout& operator=(CardLayout&&) = default;
  CardLayout(const CardLayout&) = delete;
  CardLayout& operator=(const CardLayout&) = delete;
};

// What the build step says of one field or of the whole card: every rule the files break, and
// what was made of them (the tune's length, a picture's scaling), each with its field.
struct PartCheck {
  std::vector<CardMessage> errors;
  std::vector<CardMessage> notes;
};

// What the build step makes of the files: the source, or every rule the files break.
struct EmbedResult : PartCheck {
  std::string source;
  std::vector<std::uint8_t> slot;  // the same card as slot bytes (card_slot_bytes), for a page's or program's slot
};

// Lays out the area from checked inputs; `packed_module` is the module as pack_module wrote it,
// `words` a card's own words or nothing for the standard ones.
CardLayout lay_out_card(const CardFiles& files, std::span<const std::uint8_t> packed_module,
                        const std::optional<GreetingWords>& words = std::nullopt);
// The C++ source defining `card_data` over the area. Only the files' base names appear in it, so
// the output does not depend on where the checkout lies.
std::string card_source_text(const CardFiles& files, const CardLayout& layout);
// The card's parts checked one by one, each alone (as the card maker checks each field when it
// changes): embed_card is these in order, then finish_card.
// The background: a card's own picture converted (the converted background named after the
// picture's file), or the common one checked.
struct BackgroundMade : PartCheck {
  AssetFile background;  // empty bytes when the picture could not be made
};
BackgroundMade make_background(const CardFiles& files);
// The flake sheet (CardPart::flakes), the banner (CardPart::banner) or the icon (CardPart::card).
PartCheck check_look_picture(const AssetFile& png, CardPart part);
// A card's own words, measured in each of `word_faces`.
struct WordsMade : PartCheck {
  std::optional<GreetingWords> words;
};
WordsMade check_card_words(const AssetFile& words, std::span<const WordsFace> word_faces);
// The tune: its length, its packing, and what libmodplug makes of it under the card's settings.
struct TuneMade : PartCheck {
  std::vector<std::uint8_t> packed;  // empty unless the tune keeps every rule
};
TuneMade make_tune(const AssetFile& module);
// The card laid out from parts that keep their rules: `background` as make_background made it,
// `packed` as make_tune packed `files.module`; the source and the slot.
EmbedResult finish_card(const CardFiles& files, const AssetFile& background, std::span<const std::uint8_t> packed,
                        const std::optional<GreetingWords>& words);

// Converts a card's own picture, checks every file (a card's own words in each of `word_faces`,
// the faces the card's targets draw them in), packs the module, checks the packing and writes the
// source.
EmbedResult embed_card(const CardFiles& files, std::span<const WordsFace> word_faces);
