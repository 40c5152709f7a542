// The data-block decoder against hand-made areas, and round trips through the build step's
// block writer. Each area is a heap block of exactly its size (see area_fixture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "assets/data_block.h"
#include "assets/embed/block_writer.h"
#include "runtime/data.h"
#include "runtime/memory.h"
#include "tests/assets/area_fixture.h"

namespace {

class DecoderTest : public ::testing::Test {
 protected:
  void TearDown() override { memory_release_all(); }
};

// Bytes [0, count) of the buffer, and whether every byte after them is still 0.
std::vector<std::uint8_t> head(const std::uint8_t* buffer, std::size_t count) { return {buffer, buffer + count}; }
bool zero_from(const std::uint8_t* buffer, std::size_t from) {
  return std::all_of(buffer + from, buffer + data_block_buffer_size, [](std::uint8_t b) { return b == 0; });
}

// --- The character code ---------------------------------------------------------------------

struct CodeCase {
  const char* name;
  std::vector<std::u16string> strings;  // the area, decoded with last_index 0
  std::vector<std::uint8_t> bytes;      // worked out by hand from the character code
  std::size_t cursor;                   // where the decoder leaves the cursor
};

class CharacterCode : public DecoderTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CharacterCode, DecodesToTheBytesWorkedOutByHand) {
  const CodeCase& c = GetParam();
  const HeapArea area(area_bytes(c.strings));
  data_set_area(area.span());
  const std::uint8_t* buffer = decode_data_block(0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(head(buffer, c.bytes.size()), c.bytes);
  EXPECT_TRUE(zero_from(buffer, c.bytes.size()));
  EXPECT_EQ(data_cursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(, CharacterCode,
    ::testing::Values(
        // "abc" = 61 62 63: a = 0x616, b = 0x632.
        CodeCase{"abc", {u"\u5616\u5632"}, {0x61, 0x62, 0x63}, 6},
        // The last character of an odd string pairs with 0: 0x616 gives 61, 60, 00.
        CodeCase{"odd_length", {u"\u5616\u5632\u5616"}, {0x61, 0x62, 0x63, 0x61, 0x60, 0x00}, 8},
        // Bits 12 to 15 play no part.
        CodeCase{"high_bits_ignored", {u"\uA616\uF632"}, {0x61, 0x62, 0x63}, 6},
        // The largest 12-bit values give three 0xFF bytes.
        CodeCase{"all_ones", {u"\u5FFF\u5FFF"}, {0xFF, 0xFF, 0xFF}, 6},
        // An empty string moves the cursor by one zero unit and gives nothing; the next string is
        // read because nothing has been produced yet.
        CodeCase{"empty_string", {u"", u"\u5616\u5632"}, {0x61, 0x62, 0x63}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Where the decoder stops ----------------------------------------------------------------

struct BoundaryCase {
  const char* name;
  std::vector<std::size_t> string_lengths;  // strings of U+5FFF, which decode to 0xFF bytes
  int last_index;
  std::size_t bytes_made;  // 1.5 bytes per character of the strings consumed
  std::size_t cursor;      // 2 bytes per character and terminator of the strings consumed
};

class DecodeBoundary : public DecoderTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(DecodeBoundary, ConsumesWholeStringsUpToTheLastIndex) {
  const BoundaryCase& c = GetParam();
  std::vector<std::u16string> strings;
  for (std::size_t n : c.string_lengths) strings.emplace_back(n, u'\u5FFF');
  const HeapArea area(area_bytes(strings));
  data_set_area(area.span());
  const std::uint8_t* buffer = decode_data_block(c.last_index);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(head(buffer, c.bytes_made), std::vector<std::uint8_t>(c.bytes_made, 0xFF));
  EXPECT_TRUE(zero_from(buffer, c.bytes_made));
  EXPECT_EQ(data_cursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(, DecodeBoundary,
                         ::testing::Values(BoundaryCase{"negative_reads_nothing", {68, 76}, -1, 0, 0},
                                           BoundaryCase{"most_negative_reads_nothing", {68}, INT32_MIN, 0, 0},
                                           BoundaryCase{"zero_reads_one_string", {68, 76}, 0, 102, 138},
                                           BoundaryCase{"101_stops_after_102_bytes", {68, 76}, 101, 102, 138},
                                           BoundaryCase{"102_reads_a_second_string", {68, 76}, 102, 216, 292},
                                           BoundaryCase{"stops_at_the_end_of_the_area", {68, 76}, 5000, 216, 292}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecoderTest, NegativeLastIndexLeavesTheCursorWhereItWas) {
  const HeapArea area(area_bytes({u"\u5616\u5632", u"\u5616\u5632"}));
  data_set_area(area.span());
  data_restore(6);
  const std::uint8_t* buffer = decode_data_block(-1);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(data_cursor(), 6u);
  EXPECT_TRUE(zero_from(buffer, 0));
}

// --- Round trips through the block writer ---------------------------------------------------

class RoundTrip : public DecoderTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RoundTrip, WriterAndDecoderGiveThePayloadBack) {
  const std::size_t length = GetParam();
  std::vector<std::uint8_t> payload(length);
  for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<std::uint8_t>((i * 97 + 13) ^ (i >> 8));
  const DataBlock block = write_data_block(payload);

  // A second block after the first: the decoder must stop exactly at the first block's end.
  std::vector<std::uint8_t> bytes = block.bytes;
  const std::vector<std::uint8_t> next = area_bytes({u"\u5FFF\u5FFF"});
  bytes.insert(bytes.end(), next.begin(), next.end());
  const HeapArea area(bytes);
  data_set_area(area.span());
  data_restore(0);
  const std::uint8_t* buffer = decode_data_block(static_cast<int>(length) - 1);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(head(buffer, length), payload);
  EXPECT_EQ(data_cursor(), block.bytes.size());
  EXPECT_TRUE(zero_from(buffer, block.decoded_length));
}

// The copy made ahead of the decode: the same bytes, from a block that does not start the area, with
// the cursor left where it was and no memory block taken.
TEST_P(RoundTrip, ACopyGivesThePayloadAndLeavesTheCursorAndTheMemoryAlone) {
  const std::size_t length = GetParam();
  std::vector<std::uint8_t> payload(length);
  for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<std::uint8_t>((i * 89 + 7) ^ (i >> 7));
  std::vector<std::uint8_t> bytes = area_bytes({u"\u5616\u5632"});
  const std::size_t label = bytes.size();
  const DataBlock block = write_data_block(payload);
  bytes.insert(bytes.end(), block.bytes.begin(), block.bytes.end());
  const std::vector<std::uint8_t> next = area_bytes({u"\u5FFF\u5FFF"});
  bytes.insert(bytes.end(), next.begin(), next.end());
  const HeapArea area(bytes);
  data_set_area(area.span());
  data_restore(2);
  int requests = 0;
  memory_set_allocation_hook([&](const AllocationRequest&) { return ++requests, true; });
  EXPECT_EQ(data_block_copy(label, static_cast<int>(length)), payload);
  memory_set_allocation_hook({});
  EXPECT_EQ(data_cursor(), 2u);
  EXPECT_EQ(requests, 0);
}

INSTANTIATE_TEST_SUITE_P(, RoundTrip, ::testing::Values(1, 2, 3, 4, 102, 103, 10197, 3113, 19998),
                         [](const auto& info) { return "bytes_" + std::to_string(info.param); });

// --- The writer's strings -------------------------------------------------------------------

struct WriterCase {
  const char* name;
  std::size_t payload;
  std::size_t strings;
  std::size_t last_string;
};

class BlockWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(BlockWriter, CutsSixtyEightThenSeventySixThenTheRest) {
  const WriterCase& c = GetParam();
  const DataBlock block = write_data_block(std::vector<std::uint8_t>(c.payload, 0x5A));
  ASSERT_EQ(block.string_lengths.size(), c.strings);
  EXPECT_EQ(block.string_lengths.back(), c.last_string);
  for (std::size_t i = 0; i + 1 < block.string_lengths.size(); ++i) {
    SCOPED_TRACE("string " + std::to_string(i));
    EXPECT_EQ(block.string_lengths[i], i == 0 ? 68u : 76u);
  }
  for (std::size_t n : block.string_lengths) EXPECT_EQ(n % 2, 0u) << "every string has an even length";
  // Every character lies in U+5000 to U+5FFF, so none ends a string early or is a surrogate.
  std::size_t at = 0;
  for (std::size_t n : block.string_lengths) {
    for (std::size_t i = 0; i < n; ++i, at += 2) EXPECT_EQ(block.bytes[at + 1] & 0xF0, 0x50) << "unit at byte " << at;
    EXPECT_EQ(block.bytes[at], 0);
    EXPECT_EQ(block.bytes[at + 1], 0);
    at += 2;
  }
  EXPECT_EQ(at, block.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(, BlockWriter,
                         ::testing::Values(WriterCase{"one_byte", 1, 1, 2},
                                           WriterCase{"first_string_full", 102, 1, 68},
                                           WriterCase{"one_group_more", 103, 2, 2},
                                           WriterCase{"background_sized", 10197, 90, 42},
                                           WriterCase{"music_sized", 3113, 28, 32},
                                           WriterCase{"largest", 19998, 176, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
