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
  // generator fails this for one seed in a thousand; a biased one (say, r mod 161) fails it.
  double chi2 = 0;
  for (int c : counts) chi2 += (c - 1000.0) * (c - 1000.0) / 1000.0;
  EXPECT_LT(chi2, 221.0) << "chi-square " << chi2;
}

}  // namespace
