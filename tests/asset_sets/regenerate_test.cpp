// Each committed asset is exactly what its tool makes: the tools run once into a fresh folder and
// every file must match the one in asset_sets/ byte for byte. On a mismatch, rerun
// `cmake --build <build> --target regenerate_assets` and commit the result with the tool change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "asset_file.h"

namespace {

const char* const kFiles[] = {"common/background.j2k", "common/music.mod", "common/icon.png", "a/flakes.png",
                              "a/banner.png",          "b/flakes.png",     "b/banner.png"};

TEST(Regenerated, EveryToolOutputMatchesTheCommittedFile) {
  std::string pattern = (std::filesystem::temp_directory_path() / "snowcard_assets_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  for (const char* tool : {PAINT_TOOL, COMPOSE_TOOL}) {
    const std::string command = std::string("\"") + tool + "\" \"" + folder.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  for (const char* file : kFiles) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> made = file_read(folder / file), committed = asset_read(file);
    ASSERT_FALSE(made.empty()) << "not made";
    EXPECT_EQ(made.size(), committed.size());
    const std::size_t common = std::min(made.size(), committed.size());
    const auto at = std::mismatch(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(common), committed.begin()).first;
    EXPECT_EQ(at - made.begin(), static_cast<std::ptrdiff_t>(common)) << "first differing byte";
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
