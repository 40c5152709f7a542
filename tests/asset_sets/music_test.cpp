// The music as the card plays it: libmodplug under the card's own settings (endless looping,
// master volume 512), for the card's carol and each tune of the maker's shelf. Each module must
// keep playing, never fall silent or clip, and run at least 30 seconds before it comes round again;
// each passes the build step's rules for a tune of a card of one's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "asset_file.h"
#include "assets/embed/asset_checks.h"
#include "assets/embed/module_packer.h"
#include "assets/embed/tune_checks.h"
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

Render render_of(const std::string& file) {
  Render render;
  const Module m = module_load_as_card(asset_read(file));
  if (!m) return render;
  std::vector<std::int16_t> block(kBlockFrames * 2);
  const int blocks = static_cast<int>(kRenderSeconds * 100);
  for (int b = 0; b < blocks; ++b) {
    const int got = ModPlug_Read(m.get(), block.data(), kBlockFrames * kFrameBytes);
    if (got != kBlockFrames * kFrameBytes && render.first_short_block < 0) render.first_short_block = b;
    if (got <= 0) break;
    render.samples.insert(render.samples.end(), block.begin(), block.begin() + got / 2);
    render.order.push_back(ModPlug_GetCurrentOrder(m.get()));
  }
  return render;
}

// The card's carol, then the shelf.
const char* const kModules[] = {"common/music.mod",         "tunes/silent_night.mod", "tunes/deck_the_halls.mod",
                                "tunes/o_christmas_tree.mod", "tunes/we_wish_you.mod",  "tunes/auld_lang_syne.mod"};

std::string test_name(const testing::TestParamInfo<const char*>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  return name == "music" ? "carol" : name;
}

// One render of each module, shared by its tests.
class ModuleRender : public testing::TestWithParam<const char*> {
 protected:
  const Render* render() {
    static std::map<std::string, Render> renders;
    auto at = renders.find(GetParam());
    if (at == renders.end()) at = renders.emplace(GetParam(), render_of(GetParam())).first;
    return &at->second;
  }
  static double seconds(std::size_t block) { return block / 100.0; }
};

using ModuleFile = testing::TestWithParam<const char*>;

TEST_P(ModuleFile, FitsTheLoaderLimitAndLoadsAsAFourChannelMod) {
  const std::vector<std::uint8_t> bytes = asset_read(GetParam());
  EXPECT_LE(bytes.size(), kMaxBytes);
  ASSERT_GE(bytes.size(), 1084u);
  EXPECT_EQ(std::string(bytes.begin() + 1080, bytes.begin() + 1084), "M.K.");
  const Module m = module_load_as_card(bytes);
  ASSERT_NE(m, nullptr) << "libmodplug cannot load the module";
  EXPECT_EQ(ModPlug_GetModuleType(m.get()), 1) << "not loaded as a MOD";
  EXPECT_EQ(ModPlug_NumChannels(m.get()), 4u);
}

// What the build step asks of a card's own tune: within the loader's limit, packed into one data
// block, loaded by libmodplug and sounding within its first seconds.
TEST_P(ModuleFile, PassesTheRulesForACardsOwnTune) {
  const std::vector<std::uint8_t> bytes = asset_read(GetParam());
  EXPECT_EQ(check_module_length("music.mod", bytes.size()), std::nullopt);
  const std::vector<std::uint8_t> packed = pack_module(bytes);
  ASSERT_FALSE(packed.empty());
  EXPECT_EQ(check_block_payload("music.mod", "the packed module", packed.size()), std::nullopt);
  const TuneCheck tune = check_tune("music.mod", bytes);
  EXPECT_EQ(tune.error, std::nullopt);
  EXPECT_GT(tune.length_ms, 30'000);
}

TEST_P(ModuleRender, KeepsPlayingFor40Seconds) {
  const Render* song = render();
  ASSERT_FALSE(song->order.empty()) << "the module did not load or render";
  const int forty_seconds = 40 * 100;
  EXPECT_TRUE(song->first_short_block < 0 || song->first_short_block >= forty_seconds)
      << "ModPlug_Read came up short at " << seconds(song->first_short_block) << " s";
  EXPECT_GE(static_cast<int>(song->order.size()), forty_seconds);
}

TEST_P(ModuleRender, IsNeverSilentForHalfASecond) {
  const Render* song = render();
  ASSERT_FALSE(song->samples.empty());
  constexpr std::size_t kWindow = kRate / 2 * 2;  // half a second of interleaved samples
  constexpr int kQuiet = 328;                     // 1% of full scale
  for (std::size_t start = 0; start + kWindow <= song->samples.size(); start += kWindow / 2) {
    int peak = 0;
    for (std::size_t i = start; i < start + kWindow; ++i) peak = std::max(peak, std::abs(int{song->samples[i]}));
    ASSERT_GT(peak, kQuiet) << "silent half second from " << static_cast<double>(start) / (2 * kRate) << " s";
  }
}

TEST_P(ModuleRender, NeverClips) {
  const Render* song = render();
  ASSERT_FALSE(song->samples.empty());
  std::size_t clipped = 0, first = 0;
  for (std::size_t i = 0; i < song->samples.size(); ++i)
    if (song->samples[i] >= 32767 || song->samples[i] <= -32767) {
      if (clipped++ == 0) first = i;
    }
  EXPECT_EQ(clipped, 0u) << "first at " << static_cast<double>(first) / (2 * kRate) << " s";
}

// The B00 jump on the last row brings the song back to order 0; that must take at least 30 s,
// and must happen (without it libmodplug would end the song).
TEST_P(ModuleRender, ComesRoundAgainAfterAtLeast30Seconds) {
  const Render* song = render();
  const std::vector<int>& order = song->order;
  ASSERT_FALSE(order.empty());
  const auto left_start = std::find_if(order.begin(), order.end(), [](int o) { return o != 0; });
  ASSERT_NE(left_start, order.end()) << "never got past order 0";
  const auto back = std::find(left_start, order.end(), 0);
  ASSERT_NE(back, order.end()) << "did not come round to order 0 within " << kRenderSeconds << " s";
  const double repeat_at = seconds(static_cast<std::size_t>(back - order.begin()));
  EXPECT_GE(repeat_at, 30.0);
  EXPECT_TRUE(song->first_short_block < 0) << "the song ended at " << seconds(song->first_short_block) << " s";
}

INSTANTIATE_TEST_SUITE_P(Music, ModuleFile, testing::ValuesIn(kModules), test_name);
INSTANTIATE_TEST_SUITE_P(Music, ModuleRender, testing::ValuesIn(kModules), test_name);

}  // namespace
