// The card's data as slot bytes: read back, every figure, word and area byte is the card's; the
// card run from them shows and plays what it shows from its compiled-in data; bytes with a figure
// the card could not use safely are refused with the reason, leaving the data as it was; and so
// is a card that breaks a rule of the build step's (a picture of another size, a word longer than
// its room holds), which a slot anyone may edit can hold; the card then says why under the
// diagnostic channel and shows the card it was built with.
#include "assets/card_slot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/card.h"
#include "assets/card_slot_rules.h"
#include "assets/data_block.h"
#include "assets/embed/module_packer.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/random.h"
#include "tests/assets/card_fixture.h"
#include "tests/runtime/log_capture.h"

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

// A card whose words are set in two sizes (the font is loaded twice, the odd word's font gone by
// the time the even word is made): a device taken away and given back gets every picture again,
// exact, each word from what was set in its own size.
TEST(CardSlot, ADeviceResetGivesEveryPictureAgainWithTheWordsInTheirOwnSizes) {
  const Card card;
  ASSERT_NE(card.layout.data.odd_word_points, card.layout.data.even_word_points);
  std::map<int, platform::Texture> before, after;
  platform::HeadlessPlatform side;
  side.display_modes = {{1366, 768, 24, 4, 60}};
  side.on_call = [&](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch") return;
    if (s.dispatches == 10) {
      before = s.textures;
      s.device_take_away();
    }
    if (s.dispatches == 20) s.device_give_back();
    if (s.dispatches == 21) {
      after = s.textures;
      s.keys[1] = 1;  // Escape
    }
  };
  platform::install(&side);
  card_run(card.layout.data);
  platform::install(nullptr);
  EXPECT_EQ(side.device_resets, 1);
  for (int n : {sprite_odd_word, sprite_even_word, sprite_banner}) EXPECT_EQ(before.count(n), 1u) << n;
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [number, texture] : before) {
    SCOPED_TRACE("texture " + std::to_string(number));
    ASSERT_EQ(after.count(number), 1u);
    EXPECT_EQ(after.at(number).width, texture.width);
    EXPECT_EQ(after.at(number).height, texture.height);
    EXPECT_TRUE(after.at(number).rgba == texture.rgba);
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
    {"word_too_small",
     [](const Bytes& g, const CardData&) { return with_figure(g, 14, word_two_line_smallest_points - 1); },
     "a word size of 26 points, where the card's are 27 to 50"},
    {"word_too_large", [](const Bytes& g, const CardData&) { return with_figure(g, 15, word_font_points + 1); },
     "a word size of 51 points"},
    // The odd word's first two bytes made line feeds: a word of three lines.
    {"word_of_three_lines",
     [](const Bytes& g, const CardData&) {
       Bytes b = g;
       b[card_slot_header_size] = b[card_slot_header_size + 2] = '\n';
       return b;
     },
     "a word of 3 lines, where the card sets one or two"},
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

// A PNG whose header says width x height (8-bit RGB), its pixels those of a 1 x 1 picture: the
// reader must refuse it by its header alone.
Bytes png_claiming(int width, int height) {
  Bytes png = write_png({.width = 1, .height = 1});
  for (int i = 0; i < 4; ++i) {
    png[16 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    png[20 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  png_fix_crcs(png);
  return png;
}

// The 800 x 600 codestream header in tiles of one pixel.
Bytes j2k_in_tiles() {
  Bytes j2k = j2k_header(800, 600, 3);
  for (std::size_t at : {24u, 28u}) j2k[at] = j2k[at + 1] = j2k[at + 2] = 0, j2k[at + 3] = 1;
  return j2k;
}

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// A card as an edited slot may hold it: laid out as the build lays one out, with one file or word
// the build's rules would have refused (or one at the edge of what they take).
struct Crafted {
  const char* name;
  std::function<void(CardFiles&, GreetingWords&)> change;
  const char* why;  // the reason's regular expression; empty: the slot is read
  friend void PrintTo(const Crafted& c, std::ostream* os) { *os << c.name; }
};

const Crafted crafted[] = {
    {"icon_2048_at_one_bit",
     [](CardFiles& f, GreetingWords&) {
       f.icon.bytes = write_png({.width = 2048, .height = 2048, .colour_type = 0, .bit_depth = 1});
     },
     "^icon must be 8 bits per channel, is 1$"},
    {"icon_2048", [](CardFiles& f, GreetingWords&) { f.icon.bytes = png_claiming(2048, 2048); },
     "^icon must be 1 x 1 to 256 x 256, is 2048 x 2048$"},
    {"icon_256", [](CardFiles& f, GreetingWords&) { f.icon.bytes = write_png({.width = 256, .height = 256}); }, ""},
    {"banner_16384", [](CardFiles& f, GreetingWords&) { f.banner.bytes = png_claiming(16384, 16384); },
     "^banner must be 550 x 118, is 16384 x 16384$"},
    {"flakes_interlaced",
     [](CardFiles& f, GreetingWords&) { f.flakes.bytes = write_png({.width = 160, .height = 32, .interlaced = true}); },
     "^flake sheet must not be interlaced"},
    {"background_16384_by_4096", [](CardFiles& f, GreetingWords&) { f.background.bytes = j2k_header(16384, 4096, 3); },
     "^the background must be 800 x 600, is 16384 x 4096$"},
    {"background_in_tiles_of_a_pixel", [](CardFiles& f, GreetingWords&) { f.background.bytes = j2k_in_tiles(); },
     "^the background JPEG 2000 codestream must be one tile, has tiles of 1 x 1 over 800 x 600$"},
    {"background_past_its_block",
     [](CardFiles& f, GreetingWords&) { f.background.bytes.resize(data_block_max_payload + 1, 0); },
     "^the background must be 1 to 19998 bytes, is 19999$"},
    {"odd_word_of_300000_letters", [](CardFiles&, GreetingWords& w) { w.odd_word = std::string(300000, 'W'); },
     "^the odd-row word is 300000 bytes long, more than the 1024 its room of 256 pixels holds$"},
    {"even_word_one_character_too_many",
     [](CardFiles&, GreetingWords& w) { w.even_word = repeated("\u00e9", even_word_width + 1); },
     "^the even-row word is 311 characters long, more than the 310 its room of 310 pixels holds$"},
    {"even_word_as_long_as_its_room",
     [](CardFiles&, GreetingWords& w) { w.even_word = repeated("\u00e9", even_word_width); }, ""},
    {"odd_word_not_utf8", [](CardFiles&, GreetingWords& w) { w.odd_word = "Joy\xC0!"; },
     "^the odd-row word is not UTF-8: byte 3"},
};

Bytes crafted_slot(const Crafted& c) {
  CardFiles files = good_card_files();
  GreetingWords words{" Noël", "Dear Anna", 50, 43};
  c.change(files, words);
  const Bytes packed = pack_module(files.module.bytes);
  const CardLayout layout = lay_out_card(files, packed, words);
  return card_slot_bytes(layout.data);
}

class CraftedSlot : public testing::TestWithParam<Crafted> {};

TEST_P(CraftedSlot, IsReadOnlyWhenItKeepsTheBuildStepsRules) {
  const Crafted& c = GetParam();
  const Bytes slot = crafted_slot(c);
  CardData data;
  std::string why;
  const bool read = card_slot_read(slot, data, why);
  if (std::string(c.why).empty()) {
    EXPECT_TRUE(read) << why;
    return;
  }
  EXPECT_FALSE(read);
  EXPECT_THAT(why, testing::ContainsRegex(c.why));
  EXPECT_TRUE(data.area.empty());
}

INSTANTIATE_TEST_SUITE_P(Slots, CraftedSlot, testing::ValuesIn(crafted),
                         [](const testing::TestParamInfo<Crafted>& info) { return std::string(info.param.name); });

// A program's slot or a page's text that holds card data breaking a rule: the compiled card, and
// one line saying so. A slot holding nothing (as the build leaves it) says nothing.
TEST(CardSlot, ARefusedSlotSaysSoAndLeavesTheCompiledCard) {
  CardData compiled;
  compiled.odd_word = "compiled";
  const Bytes refused = crafted_slot(crafted[3]);
  Bytes program(program_slot_marker, program_slot_marker + program_slot_marker_size);
  Bytes empty_program = program;
  empty_program.resize(4096, 0);
  program.insert(program.end(), refused.begin(), refused.end());
  const std::string text = card_slot_text(refused);
  struct Case {
    const char* name;
    std::function<CardData()> read;
    bool said;
  };
  std::vector<std::uint8_t> bytes;
  const Case cases[] = {
      {"program, refused", [&] { return program_card_data(program, compiled); }, true},
      {"program, empty", [&] { return program_card_data(empty_program, compiled); }, false},
      {"page, refused", [&] { return page_card_data(text, bytes, compiled); }, true},
      {"page, text damaged", [&] { return page_card_data("Zm9v!", bytes, compiled); }, true},
      {"page, empty", [&] { return page_card_data("", bytes, compiled); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    const CardData data = c.read();
    EXPECT_EQ(data.odd_word, "compiled");
    const std::vector<std::string> said = {"slot: the card data is refused, the card built in shows"};
    EXPECT_EQ(log.messages, c.said ? said : std::vector<std::string>{});
  }
}

}  // namespace
