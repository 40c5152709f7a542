// Damaged data areas: the decoder must neither read past the area nor write past its buffer.
// Every area is a heap block of exactly its size, so under AddressSanitizer (SNOWCARD_SANITIZE)
// a single byte read too far fails the test; the decode buffer is a 20000-byte heap block too.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <vector>

#include "assets/data_block.h"
#include "runtime/data.h"
#include "runtime/memory.h"
#include "tests/assets/area_fixture.h"

// memory_allocate takes its blocks from the non-throwing array new; this binary replaces that one
// operator so a test can make the next allocation fail. Otherwise it does what the standard
// one does (call the throwing form and turn the exception into null), so every block is still
// released by the usual delete[].
namespace {
bool fail_next_allocation = false;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (fail_next_allocation) {
    fail_next_allocation = false;
    return nullptr;
  }
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

TEST(DecoderMemory, AFailedAllocationGivesNullAndReadsNothing) {
  const HeapArea area(area_bytes({u"\u5616\u5632"}));
  data_set_area(area.span());
  fail_next_allocation = true;
  EXPECT_EQ(decode_data_block(100), nullptr);
  EXPECT_EQ(data_cursor(), 0u) << "no string was consumed";
  const std::uint8_t* buffer = decode_data_block(100);  // memory is back: the block decodes
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[0], 0x61);
  memory_release_all();
}

struct DamageCase {
  const char* name;
  std::vector<std::uint8_t> area;
  std::size_t label;
  int last_index;
  std::size_t bytes_made;  // 0xFF bytes expected at the start of the buffer, zeros after
  std::size_t cursor;
};

std::vector<std::uint8_t> units(std::size_t count) { return area_bytes({std::u16string(count, u'\u5FFF')}, false); }

std::vector<std::uint8_t> strings_of_76(std::size_t count) {
  return area_bytes(std::vector<std::u16string>(count, std::u16string(76, u'\u5FFF')));
}

std::vector<std::uint8_t> with_odd_byte(std::vector<std::uint8_t> bytes) {
  bytes.push_back(0x5F);
  return bytes;
}

class DamagedArea : public ::testing::TestWithParam<DamageCase> {
 protected:
  void TearDown() override { memory_release_all(); }
};

TEST_P(DamagedArea, DecodesWithinTheAreaAndTheBuffer) {
  const DamageCase& c = GetParam();
  const HeapArea area(c.area);
  data_set_area(area.span());
  data_restore(c.label);
  const std::uint8_t* buffer = decode_data_block(c.last_index);
  ASSERT_NE(buffer, nullptr);
  const std::vector<std::uint8_t> made(buffer, buffer + c.bytes_made);
  EXPECT_EQ(made, std::vector<std::uint8_t>(c.bytes_made, 0xFF));
  EXPECT_TRUE(std::all_of(buffer + c.bytes_made, buffer + data_block_buffer_size, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(data_cursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(, DamagedArea,
    ::testing::Values(
        // 50 characters and no terminator: read to the end of the area, 75 bytes.
        DamageCase{"no_terminator", units(50), 0, 1000, 75, 100},
        // A string of 20000 characters, unterminated: the buffer takes its first 20000 bytes.
        DamageCase{"string_longer_than_the_buffer", units(20000), 0, INT_MAX, 20000, 40000},
        // 200 strings of 76 characters (114 bytes each) would make 22800 bytes: the buffer is full
        // after 176 strings (20064 bytes made, the last 64 dropped), and reading stops there.
        DamageCase{"strings_past_20000_bytes", strings_of_76(200), 0, 30000, 20000, 176 * 154},
        // The same with the largest last index.
        DamageCase{"largest_last_index", strings_of_76(200), 0, INT_MAX, 20000, 176 * 154},
        // A label past the end of the area: nothing to read.
        DamageCase{"label_past_the_end", strings_of_76(2), 1000, 100, 0, 1000},
        DamageCase{"label_far_past_the_end", strings_of_76(2), SIZE_MAX - 1, 100, 0, SIZE_MAX - 1},
        // A label on the last byte: half a code unit is left, which is no unit at all.
        DamageCase{"label_on_the_last_byte", strings_of_76(1), 153, 100, 0, 153},
        // An odd-length area: the trailing byte is never read as half of a unit; an unterminated
        // string leaves the cursor at the very end.
        DamageCase{"odd_length_area", with_odd_byte(units(4)), 0, 100, 6, 9},
        DamageCase{"odd_length_area_after_a_string", with_odd_byte(strings_of_76(1)), 0, 1000, 114, 154},
        // An empty area.
        DamageCase{"empty_area", {}, 0, 100, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
