// The card's data as slot bytes: read back, every figure, word and area byte is the card's; the
// card run from them shows and plays what it shows from its compiled-in data; and bytes with a
// figure the card could not use safely are refused with the reason, leaving the data as it was.
#include "assets/card_slot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/card.h"
#include "assets/data_block.h"
#include "assets/embed/module_packer.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/random.h"
#include "tests/assets/card_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A card laid out as the build step lays it out, with words of its own in two sizes.
struct Card {
  CardFiles files = good_card_files();
  Bytes packed = pack_module(files.module.bytes);
  CardLayout layout = lay_out_card(files, packed, GreetingWords{" Noël", "Dear Anna", 50, 43});
};

void expect_same(const CardData& a, const CardData& b) {
  EXPECT_TRUE(std::equal(a.area.begin(), a.area.end(), b.area.begin(), b.area.end()));
  EXPECT_EQ(a.background_block, b.background_block);
  EXPECT_EQ(a.music_block, b.music_block);
  EXPECT_EQ(a.flake_sheet, b.flake_sheet);
  EXPECT_EQ(a.banner_image, b.banner_image);
  EXPECT_EQ(a.icon_image, b.icon_image);
  EXPECT_EQ(a.background_length, b.background_length);
  EXPECT_EQ(a.music_packed_length, b.music_packed_length);
  EXPECT_EQ(a.module_length, b.module_length);
  EXPECT_EQ(a.flake_sheet_length, b.flake_sheet_length);
  EXPECT_EQ(a.banner_length, b.banner_length);
  EXPECT_EQ(a.icon_length, b.icon_length);
  EXPECT_EQ(a.odd_word, b.odd_word);
  EXPECT_EQ(a.even_word, b.even_word);
  EXPECT_EQ(a.odd_word_points, b.odd_word_points);
  EXPECT_EQ(a.even_word_points, b.even_word_points);
}

TEST(CardSlot, ReadsBackEveryFigureTheWordsAndTheAreaAndIgnoresTheRestOfItsCapacity) {
  const Card card;
  Bytes slot = card_slot_bytes(card.layout.data);
  ASSERT_EQ(slot.size(), card_slot_header_size + std::string(" Noël").size() + std::string("Dear Anna").size() +
                             card.layout.area.size());
  slot.resize(slot.size() + 4096, 0);  // a slot of fixed capacity, its rest unused
  CardData read;
  std::string why;
  ASSERT_TRUE(card_slot_read(slot, read, why)) << why;
  expect_same(read, card.layout.data);
  // The area and the words are the slot's own bytes, not copies.
  EXPECT_GE(read.area.data(), slot.data());
  EXPECT_LE(read.area.data() + read.area.size(), slot.data() + slot.size());
}

// What a run shows: every texture the device holds after the first pictures, and each picture's draws.
struct Seen {
  std::map<int, platform::Texture> textures;
  std::vector<std::vector<platform::Quad>> draws;
};

Seen run(const CardData& data) {
  Seen seen;
  platform::HeadlessPlatform side;
  side.display_modes = {{1366, 768, 24, 4, 60}};
  side.on_call = [&seen](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch" || s.dispatches != 40) return;
    s.keys[1] = 1;  // Escape
    seen.textures = s.textures;
  };
  platform::install(&side);
  random_seed(2026);  // the same snow in both runs
  card_run(data);
  platform::install(nullptr);
  for (const auto& picture : side.presented) seen.draws.push_back(picture.draws);
  return seen;
}

TEST(CardSlot, TheCardRunFromItsSlotShowsWhatItShowsFromItsCompiledData) {
  const Card card;
  const Bytes slot = card_slot_bytes(card.layout.data);
  CardData read;
  std::string why;
  ASSERT_TRUE(card_slot_read(slot, read, why)) << why;
  const Seen compiled = run(card.layout.data);
  const Seen slotted = run(read);
  ASSERT_GE(compiled.draws.size(), 30u);
  EXPECT_EQ(slotted.draws.size(), compiled.draws.size());
  ASSERT_EQ(slotted.textures.size(), compiled.textures.size());
  for (const auto& [number, texture] : compiled.textures) {
    SCOPED_TRACE("texture " + std::to_string(number));
    ASSERT_EQ(slotted.textures.count(number), 1u);
    EXPECT_EQ(slotted.textures.at(number).width, texture.width);
    EXPECT_TRUE(slotted.textures.at(number).rgba == texture.rgba);
  }
  for (std::size_t p = 0; p < std::min(compiled.draws.size(), slotted.draws.size()); ++p) {
    ASSERT_EQ(slotted.draws[p].size(), compiled.draws[p].size()) << "picture " << p;
    for (std::size_t q = 0; q < compiled.draws[p].size(); ++q) {
      const platform::Quad& a = compiled.draws[p][q];
      const platform::Quad& b = slotted.draws[p][q];
      // Which word shows follows the music's row, which follows the sound thread's timing.
      const auto word = [](const platform::Quad& d) {
        return d.texture == sprite_odd_word || d.texture == sprite_even_word;
      };
      if (word(a) && word(b)) continue;
      ASSERT_TRUE(a.texture == b.texture && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
                  a.angle == b.angle && a.intensity == b.intensity && a.keyed == b.keyed)
          << "picture " << p << ", draw " << q;
    }
  }
}

// Slot bytes with one figure set to `value` (figure k is the k-th 32-bit word after the marker).
Bytes with_figure(Bytes slot, int figure, std::uint32_t value) {
  const std::size_t at = card_slot_marker_size + 4 * static_cast<std::size_t>(figure);
  for (int i = 0; i < 4; ++i) slot[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return slot;
}

struct Damage {
  const char* name;
  Bytes (*make)(const Bytes& good, const CardData& d);
  const char* why;  // a regular expression the reason must match
  friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

// Figures: 0 area length, 1 and 2 the words' lengths, 3 to 7 the labels (background, music,
// flakes, banner, icon), 8 to 13 the lengths, 14 and 15 the word sizes.
const Damage damages[] = {
    {"no_marker",
     [](const Bytes& g, const CardData&) {
       Bytes b = g;
       b[3] ^= 1;
       return b;
     },
     "do not begin with the marker"},
    {"shorter_than_the_figures", [](const Bytes& g, const CardData&) { return Bytes(g.begin(), g.begin() + 40); },
     "do not begin with the marker"},
    {"cut_short", [](const Bytes& g, const CardData&) { return Bytes(g.begin(), g.end() - 1); },
     "ends before its figures say"},
    {"area_longer_than_the_bytes",
     [](const Bytes& g, const CardData& d) { return with_figure(g, 0, static_cast<std::uint32_t>(d.area.size() + 1)); },
     "ends before its figures say"},
    {"word_length_wraps", [](const Bytes& g, const CardData&) { return with_figure(g, 1, 0xFFFFFFFFu); },
     "ends before its figures say"},
    {"background_block_at_the_end",
     [](const Bytes& g, const CardData& d) { return with_figure(g, 3, static_cast<std::uint32_t>(d.area.size())); },
     "a data block starts at [0-9]+, outside the area"},
    {"music_block_beyond", [](const Bytes& g, const CardData&) { return with_figure(g, 4, 0xFFFFFFF0u); },
     "a data block starts at"},
    {"flake_sheet_past_the_end",
     [](const Bytes& g, const CardData& d) {
       return with_figure(g, 11, static_cast<std::uint32_t>(d.area.size() - d.flake_sheet + 1));
     },
     "a file of [0-9]+ bytes at [0-9]+ lies outside the area"},
    {"banner_beyond", [](const Bytes& g, const CardData&) { return with_figure(g, 6, 0xFFFFFFFFu); },
     "lies outside the area"},
    {"icon_length_wraps", [](const Bytes& g, const CardData&) { return with_figure(g, 13, 0xFFFFFFFFu); },
     "lies outside the area"},
    {"module_larger_than_its_buffer",
     [](const Bytes& g, const CardData&) { return with_figure(g, 10, data_block_buffer_size + 1); },
     "a payload of 20001 bytes, where 1 to 20000 fit its buffer"},
    {"packed_music_empty", [](const Bytes& g, const CardData&) { return with_figure(g, 9, 0); },
     "a payload of 0 bytes"},
    {"background_larger_than_its_buffer", [](const Bytes& g, const CardData&) { return with_figure(g, 8, 1u << 31); },
     "a payload of"},
    {"word_too_small", [](const Bytes& g, const CardData&) { return with_figure(g, 14, word_smallest_points - 1); },
     "a word size of 29 points, where the card's are 30 to 50"},
    {"word_too_large", [](const Bytes& g, const CardData&) { return with_figure(g, 15, word_font_points + 1); },
     "a word size of 51 points"},
};

class DamagedSlot : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSlot, IsRefusedWithItsReasonAndLeavesTheDataAsItWas) {
  const Card card;
  const Bytes slot = GetParam().make(card_slot_bytes(card.layout.data), card.layout.data);
  CardData data;
  data.odd_word = "untouched";
  std::string why;
  EXPECT_FALSE(card_slot_read(slot, data, why));
  EXPECT_THAT(why, testing::ContainsRegex(GetParam().why));
  EXPECT_EQ(data.odd_word, "untouched");
  EXPECT_TRUE(data.area.empty());
}

INSTANTIATE_TEST_SUITE_P(Slots, DamagedSlot, testing::ValuesIn(damages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Every shorter prefix of good slot bytes is refused.
TEST(CardSlot, EveryPrefixIsRefused) {
  const Card card;
  const Bytes slot = card_slot_bytes(card.layout.data);
  int read = 0;
  for (std::size_t n = 0; n < slot.size(); ++n) {
    CardData data;
    std::string why;
    read += card_slot_read(std::span(slot.data(), n), data, why) ? 1 : 0;
  }
  EXPECT_EQ(read, 0);
}

}  // namespace
