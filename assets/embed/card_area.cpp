// Laying out a card's data area from checked inputs: the blocks and PNG files one after the other,
// in the order and adjacency the decoder expects, every figure taken from the layout.
#include "assets/embed/card_source.h"

namespace {

std::size_t append(std::vector<std::uint8_t>& area, std::span<const std::uint8_t> bytes) {
  const std::size_t at = area.size();
  area.insert(area.end(), bytes.begin(), bytes.end());
  return at;
}

}  // namespace

CardLayout lay_out_card(const CardFiles& files, std::span<const std::uint8_t> packed_module,
                        const std::optional<GreetingWords>& words) {
  CardLayout layout;
  layout.background_block = write_data_block(files.background.bytes);
  layout.music_block = write_data_block(packed_module);
  CardData& d = layout.data;
  d.background_block = append(layout.area, layout.background_block.bytes);
  d.music_block = append(layout.area, layout.music_block.bytes);
  d.flake_sheet = append(layout.area, files.flakes.bytes);
  d.banner_image = append(layout.area, files.banner.bytes);
  d.icon_image = append(layout.area, files.icon.bytes);
  d.background_length = static_cast<int>(files.background.bytes.size());
  d.music_packed_length = static_cast<int>(packed_module.size());
  d.module_length = static_cast<int>(files.module.bytes.size());
  d.flake_sheet_length = files.flakes.bytes.size();
  d.banner_length = files.banner.bytes.size();
  d.icon_length = files.icon.bytes.size();
  d.area = layout.area;
  if (words) {
    layout.words.assign(words->odd_word.begin(), words->odd_word.end());
    layout.words.insert(layout.words.end(), words->even_word.begin(), words->even_word.end());
    d.odd_word = std::string_view(layout.words.data(), words->odd_word.size());
    d.even_word = std::string_view(layout.words.data() + words->odd_word.size(), words->even_word.size());
    d.odd_word_points = words->odd_points;
    d.even_word_points = words->even_points;
  }
  return layout;
}
