// End to end: the fixture inputs (write_card_fixtures) embedded by the real snowcard_embed into
// fixture_card_data.cpp, compiled into this test. The program's own path, from card_data to
// decoded blocks, unpacked module and sprites, gives the input files back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/card_data.h"
#include "assets/data_block.h"
#include "assets/sprite_preparation.h"
#include "runtime/data.h"
#include "runtime/image.h"
#include "runtime/memory.h"
#include "runtime/packer.h"
#include "tests/assets/card_fixture.h"
#include "tests/runtime/headless_screen.h"

// Each test moves the data cursor to an offset recorded in card_data, decodes from there and
// compares the result with the input file read from disk. The two block tests then check that the
// cursor stopped at the next item, and the PNG test that the pictures fill the rest of the area.
// The fixture class sets the area first, because the decoding calls are given only offsets and
// lengths.
extern const CardData card_data;

namespace {

// ASSERT macros need a void function, so a file that will not open is noted with EXPECT and an
// empty vector comes back.
std::vector<std::uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::string(CARD_FIXTURE_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The range from offset to offset + length must lie inside the area: nothing here checks it.
std::vector<std::uint8_t> bytes_at(std::size_t offset, std::size_t length) {
  return {card_data.area.begin() + static_cast<std::ptrdiff_t>(offset),
          card_data.area.begin() + static_cast<std::ptrdiff_t>(offset + length)};
}

class GeneratedCard : public ::testing::Test {
 protected:
  void SetUp() override { data_set_area(card_data.area); }
  void TearDown() override { memory_release_all(); }
};

TEST_F(GeneratedCard, TheBackgroundBlockDecodesToTheBackgroundFile) {
  const std::vector<std::uint8_t> background = fixture("background.j2k");
  // ASSERT, not EXPECT: the comparison below reads background.size() bytes from a buffer decoded
  // for background_length.
  ASSERT_EQ(card_data.background_length, static_cast<int>(background.size()));
  EXPECT_EQ(card_data.background_block, 0u) << "the background block opens the data area";
  data_restore(card_data.background_block);
  // The argument is the last index, not the count: a 100-byte block is asked for with 99 and
  // compared over bytes 0 to 99.
  const std::uint8_t* buffer = decode_data_block(card_data.background_length - 1);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + background.size()), background);
  EXPECT_EQ(data_cursor(), card_data.music_block) << "exactly the block's strings are consumed";
}

TEST_F(GeneratedCard, TheMusicBlockUnpacksToTheModule) {
  const std::vector<std::uint8_t> module = fixture("music.mod");
  ASSERT_EQ(card_data.module_length, static_cast<int>(module.size()));
  data_restore(card_data.music_block);
  const std::uint8_t* packed = decode_data_block(card_data.music_packed_length - 1);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(data_cursor(), card_data.flake_sheet) << "exactly the block's strings are consumed";

  // Unpacked by the card's own unpacker.
  packer_init();
  packer_register_lzma();
  std::vector<std::uint8_t> unpacked(module.size());
  EXPECT_EQ(unpack_memory(packed, card_data.music_packed_length, unpacked.data(), static_cast<int>(unpacked.size()),
                          packer_lzma),
            static_cast<int>(module.size()));
  packer_release();
  EXPECT_EQ(unpacked, module);
}

TEST_F(GeneratedCard, ThePngFilesFollowTheBlocksInOrder) {
  const std::vector<std::uint8_t> flakes = fixture("flakes.png"), banner = fixture("banner.png"), icon = fixture("icon.png");
  EXPECT_EQ(bytes_at(card_data.flake_sheet, card_data.flake_sheet_length), flakes);
  EXPECT_EQ(bytes_at(card_data.banner_image, card_data.banner_length), banner);
  EXPECT_EQ(bytes_at(card_data.icon_image, card_data.icon_length), icon);
  // No padding between items: flakes of 300 bytes at offset 1000 put the banner at 1300.
  EXPECT_EQ(card_data.banner_image, card_data.flake_sheet + flakes.size());
  EXPECT_EQ(card_data.icon_image, card_data.banner_image + banner.size());
  EXPECT_EQ(card_data.area.size(), card_data.icon_image + icon.size());
}

TEST_F(GeneratedCard, PreparesTheSpritesFromTheEmbeddedPictures) {
  HeadlessScreen screen(1024, 768);
  prepare_flake_and_banner_sprites(card_data);
  const Sprite* tile = sprite_find(4);
  ASSERT_NE(tile, nullptr);
  // Tile 4 starts at sheet column 4 x 32 = 128, so sheet pixel (133, 6) is the tile's pixel (5,
  // 6). At 4 bytes a pixel its red byte is at (6 x 32 + 5) x 4 = 788.
  const Rgb c = sheet_colour(128 + 5, 6);
  EXPECT_EQ(tile->pixels[(6 * 32 + 5) * 4], c.r);
  EXPECT_EQ(tile->pixels[(6 * 32 + 5) * 4 + 1], c.g);
  EXPECT_EQ(tile->pixels[(6 * 32 + 5) * 4 + 2], c.b);
  ASSERT_NE(sprite_find(sprite_banner), nullptr);
  EXPECT_EQ(sprite_find(sprite_banner)->width, banner_width);
  // TearDown does not call this, so the image service is emptied here.
  image_release_all();
}

}  // namespace
