// The embedded data area of one card and the C++ source that compiles it into the program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "assets/card_data.h"
#include "assets/embed/block_writer.h"

// One input file: the name it is reported and commented under, and its bytes.
struct AssetFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct CardFiles {
  AssetFile background;
  AssetFile module;
  AssetFile flakes;
  AssetFile banner;
  AssetFile icon;
};

// The data area, in order: background_block, music_block, flake_sheet, banner_image, icon.
// `data.area` points into `area`, so the layout moves but is never copied.
struct CardLayout {
  std::vector<std::uint8_t> area;
  CardData data;
  DataBlock background_block;  // the blocks as written, for the figures in the source's comments
  DataBlock music_block;

  CardLayout() = default;
  CardLayout(CardLayout&&) = default;
  CardLayout& operator=(CardLayout&&) = default;
  CardLayout(const CardLayout&) = delete;
  CardLayout& operator=(const CardLayout&) = delete;
};

// What the build step makes of the files: the source, or every rule the files break.
struct EmbedResult {
  std::vector<std::string> errors;  // one line each: the file, the rule, the figure
  std::string source;
};

// Lays out the area from checked inputs; `packed_module` is the module as pack_module wrote it.
CardLayout lay_out_card(const CardFiles& files, std::span<const std::uint8_t> packed_module);
// The C++ source defining `card_data` over the area. Only the files' base names appear in it, so
// the output does not depend on where the checkout lies.
std::string card_source_text(const CardFiles& files, const CardLayout& layout);
// Checks every file, packs the module, checks the packing and writes the source.
EmbedResult embed_card(const CardFiles& files);
