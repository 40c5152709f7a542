// The music packing: LZMA SDK output that the SDK's one-call decoder (as the runtime uses it)
// turns back into the module, the same bytes on every run and with every SDK version the build
// takes (the standard tune against a copy of its packing, kept in tests/assets/music_mod.lzma).
#include <gtest/gtest.h>

#include <lzma/LzmaDec.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "assets/embed/module_packer.h"
#include "runtime/lzma_allocator.h"
#include "tests/assets/card_fixture.h"

namespace {

// Decodes `length` bytes the way the program does: properties, raw stream, known length.
std::vector<std::uint8_t> lzma_decode(const std::vector<std::uint8_t>& packed, std::size_t length, ELzmaStatus& status) {
  std::vector<std::uint8_t> out(length);
  SizeT out_length = length;
  SizeT in_length = packed.size() - LZMA_PROPS_SIZE;
  const SRes result = LzmaDecode(out.data(), &out_length, packed.data() + LZMA_PROPS_SIZE, &in_length, packed.data(),
                                 LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &lzma_allocator);
  EXPECT_EQ(result, SZ_OK);
  out.resize(out_length);
  return out;
}

struct PackCase {
  const char* name;
  std::vector<std::uint8_t> module;
};

class ModulePacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(ModulePacking, UnpacksToTheSameBytes) {
  const std::vector<std::uint8_t>& module = GetParam().module;
  const std::vector<std::uint8_t> packed = pack_module(module);
  ASSERT_GT(packed.size(), static_cast<std::size_t>(LZMA_PROPS_SIZE));
  ELzmaStatus status;
  EXPECT_EQ(lzma_decode(packed, module.size(), status), module);
  // No end marker: the decoder stops on the known length.
  EXPECT_EQ(status, LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK);
}

TEST_P(ModulePacking, PacksToTheSameBytesEveryTime) {
  const std::vector<std::uint8_t>& module = GetParam().module;
  EXPECT_EQ(pack_module(module), pack_module(module));
}

INSTANTIATE_TEST_SUITE_P(, ModulePacking,
                         ::testing::Values(PackCase{"module_sized", synthetic_module(8514)},
                                           PackCase{"largest_module", synthetic_module(20000)},
                                           PackCase{"one_byte", {0x42}},
                                           PackCase{"noise", noise(3000)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackedModule, WritesTheChosenProperties) {
  const std::vector<std::uint8_t> packed = pack_module(synthetic_module(8514));
  ASSERT_GE(packed.size(), 5u);
  // (pb 2 x 5 + lp 0) x 9 + lc 3 = 93, then the 64 KiB dictionary, little-endian.
  const std::vector<std::uint8_t> header(packed.begin(), packed.begin() + 5);
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0x5D, 0x00, 0x00, 0x01, 0x00}));
}

std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The copy was packed with the LZMA SDK 9.22 (Debian 12's lzma-dev) and equals what 25.01 (Debian
// 13's 7zip source) packs: a card's data area is the same whichever of them the build found. A
// system whose encoder packs otherwise fails here rather than in a card that differs unseen.
TEST(PackedModule, PacksTheStandardTuneAsEverySdkVersionDoes) {
  const std::vector<std::uint8_t> module = file_bytes(STANDARD_TUNE);
  const std::vector<std::uint8_t> kept = file_bytes(PACKED_STANDARD_TUNE);
  ASSERT_EQ(module.size(), 16828u);
  ASSERT_TRUE(unpack_module(kept, module.size()) == module) << "the kept copy does not unpack to the tune";
  const std::vector<std::uint8_t> packed = pack_module(module);
  EXPECT_EQ(packed.size(), kept.size());
  EXPECT_TRUE(packed == kept) << "this LZMA SDK packs the standard tune to other bytes than the kept copy";
}

TEST(PackedModule, UnpackRefusesAStreamCutShort) {
  const std::vector<std::uint8_t> module = synthetic_module(8514);
  std::vector<std::uint8_t> packed = pack_module(module);
  EXPECT_TRUE(unpack_module(packed, module.size()).has_value());
  packed.resize(packed.size() / 2);
  EXPECT_FALSE(unpack_module(packed, module.size()).has_value());
  EXPECT_FALSE(unpack_module({packed.data(), 4}, module.size()).has_value());
}

}  // namespace
