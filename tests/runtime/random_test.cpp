// random_int: the range from 0 to n both included, taken from the upper bits of r * (n + 1).
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "runtime/random.h"

namespace {

class RandomInt : public testing::Test {
 protected:
  void TearDown() override { random_replace({}); }
};

TEST_F(RandomInt, TheLowestAndHighestWordsGiveBothEndsOfTheRange) {
  struct Case {
    std::uint32_t word;
    int n;
    int want;
  };
  const Case cases[] = {
      {0u, 0, 0},          {0u, 160, 0},         {0u, 2176, 0},        {0u, INT_MAX, 0},
      {0xFFFFFFFFu, 0, 0}, {0xFFFFFFFFu, 160, 160}, {0xFFFFFFFFu, 2176, 2176}, {0xFFFFFFFFu, INT_MAX, INT_MAX},
      // The middle word: 161 / 2 = 80.5 and 1623 / 2 = 811.5, cut down.
      {0x80000000u, 160, 80}, {0x80000000u, 1622, 811},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "word " << std::hex << c.word << std::dec << ", n " << c.n);
    random_replace([w = c.word] { return w; });
    EXPECT_EQ(random_int(c.n), c.want);
  }
}

TEST_F(RandomInt, ANegativeRangeGivesZero) {
  random_replace([] { return 0xFFFFFFFFu; });
  EXPECT_EQ(random_int(-1), 0);
  EXPECT_EQ(random_int(INT_MIN), 0);
}

TEST_F(RandomInt, TheSameSeedGivesTheSameSequenceAndAnotherSeedAnother) {
  auto draw = [](std::uint64_t seed) {
    random_seed(seed);
    std::vector<int> v;
    for (int i = 0; i < 64; ++i) v.push_back(random_int(2175));
    return v;
  };
  EXPECT_EQ(draw(1), draw(1));
  EXPECT_NE(draw(1), draw(2));
}

TEST_F(RandomInt, EveryValueOfASmallRangeComesAboutEquallyOften) {
  random_seed(20261215);
  constexpr int draws = 161000;
  std::array<int, 161> counts{};
  for (int i = 0; i < draws; ++i) ++counts[static_cast<std::size_t>(random_int(160))];
  // Chi-square with 160 degrees of freedom: 221 is about its 99.9th percentile, so a fair
  // generator fails this for one seed in a thousand. It sees a mapping that leaves a value out or
  // favours part of the range, such as (r * n) >> 32, which never gives 160 (a chi-square above
  // 1000); it cannot see the bias of r mod 161, whose 49 lowest values come once more in 2^32
  // words than the others, 1 in 26.7 million: the reference outputs below pin the words.
  double chi2 = 0;
  for (int c : counts) chi2 += (c - 1000.0) * (c - 1000.0) / 1000.0;
  EXPECT_LT(chi2, 221.0) << "chi-square " << chi2;
}

// The words are PCG32's (XSH RR output, the PCG paper's multiplier 6364136223846793005 and default
// increment 1442695040888963407) from a state that is SplitMix64's first output for the seed.
// random_int(INT_MAX) is the word's upper 31 bits. Published values: SplitMix64 started from 0
// gives 0xE220A8397B1DCDAF first; the PCG paper's pcg32-demo seeds (42, 54) to the state
// 1753877967969059832 and prints 0xa15c02b7 first (an output that depends on the state alone).
// The seed 3459171730911578372 is the one SplitMix64 takes to that state, and the later words
// come from an independent implementation of the published definitions (in Python), which gives
// the demo's whole first round (0xa15c02b7 0x7b47f409 0xba1d3330 ...) with the demo's increment.
TEST_F(RandomInt, TheWordsArePcg32FromASplitMix64Seed) {
  struct Case {
    std::uint64_t seed;
    std::array<std::uint32_t, 5> words;
  };
  const Case cases[] = {
      // The state 0xE220A8397B1DCDAF.
      {0, {0x412162a4u, 0x109e014au, 0x3dfa6d1du, 0x521a81b8u, 0x7935900du}},
      // The state 1753877967969059832: the demo's first word, then this increment's.
      {3459171730911578372u, {0xa15c02b7u, 0x09d35d61u, 0xa5722a0cu, 0xb37dcca7u, 0xc749efdfu}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    random_seed(c.seed);
    for (std::uint32_t word : c.words) EXPECT_EQ(random_int(INT_MAX), static_cast<int>(word >> 1));
  }
}

}  // namespace
