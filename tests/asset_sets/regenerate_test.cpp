// Each committed asset is exactly what its tool makes: the tools run into a fresh folder and every
// file must match the one in asset_sets/ byte for byte. On a mismatch, rerun
// `cmake --build <build> --target regenerate_assets` and commit the result with the tool change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "asset_file.h"

namespace {

class Regenerated : public testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/snowcard_assets_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = new std::filesystem::path(pattern);
    for (const char* tool : {PAINT_TOOL, COMPOSE_TOOL}) {
      const std::string command = std::string("\"") + tool + "\" \"" + folder_->string() + "\" > /dev/null";
      tool_failed_ = tool_failed_ || std::system(command.c_str()) != 0;
    }
  }
  static void TearDownTestSuite() {
    if (folder_) std::filesystem::remove_all(*folder_);
    delete folder_;
    folder_ = nullptr;
  }
  static std::filesystem::path* folder_;
  static bool tool_failed_;
};

std::filesystem::path* Regenerated::folder_ = nullptr;
bool Regenerated::tool_failed_ = false;

TEST_P(Regenerated, MatchesTheCommittedFile) {
  ASSERT_NE(folder_, nullptr);
  ASSERT_FALSE(tool_failed_) << "a generator tool failed";
  const std::vector<std::uint8_t> made = file_read(*folder_ / GetParam()), committed = asset_read(GetParam());
  ASSERT_FALSE(made.empty()) << GetParam() << " was not made";
  ASSERT_EQ(made.size(), committed.size()) << GetParam();
  const auto [at, _] = std::mismatch(made.begin(), made.end(), committed.begin());
  EXPECT_TRUE(at == made.end()) << GetParam() << " differs first at byte " << (at - made.begin());
}

INSTANTIATE_TEST_SUITE_P(AssetSets, Regenerated,
                         testing::Values("common/background.j2k", "common/music.mod", "common/icon.png",
                                         "a/flakes.png", "a/banner.png", "b/flakes.png", "b/banner.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '/' || c == '.') c = '_';
                           return name;
                         });

}  // namespace
