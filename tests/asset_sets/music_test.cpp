// The music as the card plays it: libmodplug under the card's own settings (endless looping,
// master volume 512). The module must keep playing,
// never fall silent or clip, and run at least 30 seconds before it comes round again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "asset_file.h"
#include "runtime/modplug_settings.h"

namespace {

constexpr std::size_t kMaxBytes = 20'000;
constexpr int kRate = 44100, kFrameBytes = 4;  // 16-bit stereo
constexpr int kBlockFrames = kRate / 100;       // 10 ms
constexpr double kRenderSeconds = 100;

using Module = ModPlugModule;

Module module_load_as_card(const std::vector<std::uint8_t>& bytes) {
  return modplug_load_as_card(bytes.data(), static_cast<int>(bytes.size()));
}

// One render shared by the tests: the samples, and for each 10 ms block whether ModPlug_Read
// filled it and which order the player was in.
struct Render {
  std::vector<std::int16_t> samples;  // interleaved left, right
  std::vector<int> order;
  int first_short_block = -1;
};

class ModuleRender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    render_ = new Render;
    const Module m = module_load_as_card(asset_read("common/music.mod"));
    if (!m) return;
    std::vector<std::int16_t> block(kBlockFrames * 2);
    const int blocks = static_cast<int>(kRenderSeconds * 100);
    for (int b = 0; b < blocks; ++b) {
      const int got = ModPlug_Read(m.get(), block.data(), kBlockFrames * kFrameBytes);
      if (got != kBlockFrames * kFrameBytes && render_->first_short_block < 0) render_->first_short_block = b;
      if (got <= 0) break;
      render_->samples.insert(render_->samples.end(), block.begin(), block.begin() + got / 2);
      render_->order.push_back(ModPlug_GetCurrentOrder(m.get()));
    }
  }
  static void TearDownTestSuite() {
    delete render_;
    render_ = nullptr;
  }
  static double seconds(std::size_t block) { return block / 100.0; }
  static Render* render_;
};

Render* ModuleRender::render_ = nullptr;

TEST(ModuleFile, FitsTheLoaderLimitAndLoadsAsAFourChannelMod) {
  const std::vector<std::uint8_t> bytes = asset_read("common/music.mod");
  EXPECT_LE(bytes.size(), kMaxBytes);
  ASSERT_GE(bytes.size(), 1084u);
  EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M.K.");
  const Module m = module_load_as_card(bytes);
  ASSERT_NE(m, nullptr) << "libmodplug cannot load the module";
  EXPECT_EQ(ModPlug_GetModuleType(m.get()), 1) << "not loaded as a MOD";
  EXPECT_EQ(ModPlug_NumChannels(m.get()), 4u);
}

TEST_F(ModuleRender, KeepsPlayingFor40Seconds) {
  ASSERT_FALSE(render_->order.empty()) << "the module did not load or render";
  const int forty_seconds = 40 * 100;
  EXPECT_TRUE(render_->first_short_block < 0 || render_->first_short_block >= forty_seconds)
      << "ModPlug_Read came up short at " << seconds(render_->first_short_block) << " s";
  EXPECT_GE(static_cast<int>(render_->order.size()), forty_seconds);
}

TEST_F(ModuleRender, IsNeverSilentForHalfASecond) {
  ASSERT_FALSE(render_->samples.empty());
  constexpr std::size_t kWindow = kRate / 2 * 2;  // half a second of interleaved samples
  constexpr int kQuiet = 328;                     // 1% of full scale
  for (std::size_t start = 0; start + kWindow <= render_->samples.size(); start += kWindow / 2) {
    int peak = 0;
    for (std::size_t i = start; i < start + kWindow; ++i) peak = std::max(peak, std::abs(int{render_->samples[i]}));
    ASSERT_GT(peak, kQuiet) << "silent half second from " << static_cast<double>(start) / (2 * kRate) << " s";
  }
}

TEST_F(ModuleRender, NeverClips) {
  ASSERT_FALSE(render_->samples.empty());
  std::size_t clipped = 0, first = 0;
  for (std::size_t i = 0; i < render_->samples.size(); ++i)
    if (render_->samples[i] >= 32767 || render_->samples[i] <= -32767) {
      if (clipped++ == 0) first = i;
    }
  EXPECT_EQ(clipped, 0u) << "first at " << static_cast<double>(first) / (2 * kRate) << " s";
}

// The B00 jump on the last row brings the song back to order 0; that must take at least 30 s,
// and must happen (without it libmodplug would end the song).
TEST_F(ModuleRender, ComesRoundAgainAfterAtLeast30Seconds) {
  const std::vector<int>& order = render_->order;
  ASSERT_FALSE(order.empty());
  const auto left_start = std::find_if(order.begin(), order.end(), [](int o) { return o != 0; });
  ASSERT_NE(left_start, order.end()) << "never got past order 0";
  const auto back = std::find(left_start, order.end(), 0);
  ASSERT_NE(back, order.end()) << "did not come round to order 0 within " << kRenderSeconds << " s";
  const double repeat_at = seconds(static_cast<std::size_t>(back - order.begin()));
  EXPECT_GE(repeat_at, 30.0);
  EXPECT_TRUE(render_->first_short_block < 0) << "the song ended at " << seconds(render_->first_short_block) << " s";
}

}  // namespace
