// unpack_memory with LZMA: every outcome, over streams packed here by the LZMA SDK's one-call
// encoder (5 property bytes, then the raw stream, no length field), sources in heap blocks of
// their exact size so that AddressSanitizer sees a read past the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <lzma/LzmaEnc.h>

#include "runtime/lzma_allocator.h"
#include "runtime/packer.h"
#include "tests/runtime/log_capture.h"

namespace {

// Rows of the table are relative to this length: a target of 1000 takes a prefix, kPlainLength +
// 500 asks for more than was packed.
constexpr int kPlainLength = 6000;

// The shifted term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is 8
// (1792 ^ 8, cut to 8 bits). Output copied from the wrong place can then show up in the memcmp.
std::vector<std::uint8_t> plain() {
  std::vector<std::uint8_t> bytes(kPlainLength);
  for (int i = 0; i < kPlainLength; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
  return bytes;
}

std::vector<std::uint8_t> pack(const std::vector<std::uint8_t>& data, bool end_mark) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 5;
  props.dictSize = 1 << 16;
  props.numThreads = 1;
  props.writeEndMark = end_mark ? 1 : 0;
  std::vector<std::uint8_t> out(LZMA_PROPS_SIZE + data.size() * 2 + 1024);
  // Both lengths go in as capacities and come back as the bytes written, so the resize below must
  // follow the call.
  SizeT stream = out.size() - LZMA_PROPS_SIZE, props_size = LZMA_PROPS_SIZE;
  const SRes r = LzmaEncode(out.data() + LZMA_PROPS_SIZE, &stream, data.data(), data.size(), &props, out.data(),
                            &props_size, end_mark ? 1 : 0, nullptr, &lzma_allocator, &lzma_allocator);
  // An ASSERT_ macro would not compile here, because it returns nothing from a function that has a
  // result.
  EXPECT_EQ(r, SZ_OK);
  out.resize(LZMA_PROPS_SIZE + stream);
  return out;
}

struct Case {
  const char* name;
  bool end_mark;
  int keep;          // source bytes kept; -1 for all
  int target;        // target length
  int properties;    // replaces byte 0 when >= 0
  std::uint32_t method;
  int expected;      // -1, or the bytes produced
};

// The marker decides what a target 500 bytes too long gives: with it the 6000 bytes count as
// success, without it the result is -1. 225 is the smallest first property byte LZMA rejects, as
// valid ones stay below 9 * 5 * 5.
const Case kCases[] = {
    {"exact target", false, -1, kPlainLength, -1, packer_lzma, kPlainLength},
    {"target shorter than the data", false, -1, 1000, -1, packer_lzma, 1000},
    {"end marker before the target is full", true, -1, kPlainLength + 500, -1, packer_lzma, kPlainLength},
    {"end marker and exact target", true, -1, kPlainLength, -1, packer_lzma, kPlainLength},
    {"stream runs out without a marker", false, -1, kPlainLength + 500, -1, packer_lzma, -1},
    {"truncated stream", false, 200, kPlainLength, -1, packer_lzma, -1},
    {"source under 5 bytes", false, 4, kPlainLength, -1, packer_lzma, -1},
    {"bad properties", false, -1, kPlainLength, 225, packer_lzma, -1},
    {"unknown method", false, -1, kPlainLength, -1, 0x12345678, -1},
};

class Unpack : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    packer_init();
    packer_register_lzma();
  }
  void TearDown() override { packer_release(); }
};

TEST_P(Unpack, GivesTheOutcome) {
  const Case& c = GetParam();
  const std::vector<std::uint8_t> data = plain();
  std::vector<std::uint8_t> packed = pack(data, c.end_mark);
  if (c.keep >= 0) packed.resize(static_cast<std::size_t>(c.keep));
  if (c.properties >= 0) packed[0] = static_cast<std::uint8_t>(c.properties);
  // Shrinking the vector keeps its old allocation, so a read past the kept 200 bytes could go
  // unnoticed there; this block ends where the data ends.
  auto source = std::make_unique<std::uint8_t[]>(packed.size());
  std::memcpy(source.get(), packed.data(), packed.size());
  auto target = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(c.target));

  LogCapture log;
  const int got = unpack_memory(source.get(), static_cast<int>(packed.size()), target.get(), c.target, c.method);
  EXPECT_EQ(got, c.expected);
  // A failure logs exactly one message whatever its cause, and a success logs none.
  EXPECT_EQ(log.messages, got < 0 ? std::vector<std::string>{"packer: the packed data would not unpack"}
                                  : std::vector<std::string>{});
  if (got > 0) {
    EXPECT_EQ(std::memcmp(target.get(), data.data(), static_cast<std::size_t>(got)), 0);
  }
}

// Test names may hold only letters, digits and underscores, so "bad properties" becomes
// "bad_properties"; names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Lzma, Unpack, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(UnpackLzma, NullSourceIsAFailureNotACrash) {
  packer_init();
  packer_register_lzma();
  std::vector<std::uint8_t> target(64);
  EXPECT_EQ(unpack_memory(nullptr, 3113, target.data(), 64, packer_lzma), -1);
  packer_release();
}

// Same input as the "exact target" row, which yields 6000, so the -1 comes from leaving out
// packer_register_lzma.
TEST(UnpackLzma, NothingIsRegisteredBeforeTheMethod) {
  packer_init();
  const std::vector<std::uint8_t> packed = pack(plain(), false);
  std::vector<std::uint8_t> target(kPlainLength);
  EXPECT_EQ(unpack_memory(packed.data(), static_cast<int>(packed.size()), target.data(), kPlainLength, packer_lzma), -1);
  packer_release();
}

}  // namespace
