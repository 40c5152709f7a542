// fontconfig's match loaded ahead on a thread of its own: the face found is the one a find that
// loads fontconfig itself finds, and letting go or ending while the load runs waits for it.
// Labelled for the ThreadSanitizer build, which checks the hand-over of the loaded state.
#include <gtest/gtest.h>

#include <string>

#include "runtime/platform/font_fontconfig.h"

namespace {

platform::FontFace found_without_loading_ahead(const std::string& family) {
  platform::Fontconfig fontconfig;
  platform::FontFace face;
  EXPECT_TRUE(fontconfig.find(family, face));
  return face;
}

void expect_same_face(const platform::FontFace& a, const platform::FontFace& b) {
  EXPECT_EQ(a.file, b.file);
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(a.family, b.family);
}

TEST(Fontconfig, LoadedAheadFindsWhatALoadOnTheFirstFindFinds) {
  const platform::FontFace expected = found_without_loading_ahead("Times");
  ASSERT_FALSE(expected.file.empty());
  platform::Fontconfig fontconfig;
  fontconfig.load_ahead();
  fontconfig.load_ahead();  // already loading: no second thread
  platform::FontFace face;
  ASSERT_TRUE(fontconfig.find("Times", face));
  expect_same_face(expected, face);
  fontconfig.load_ahead();  // already loaded: nothing to do
  ASSERT_TRUE(fontconfig.find("Times", face));
  expect_same_face(expected, face);
}

TEST(Fontconfig, LettingGoWhileLoadingWaitsAndTheNextFindLoadsAgain) {
  const platform::FontFace expected = found_without_loading_ahead("Times");
  platform::Fontconfig fontconfig;
  fontconfig.load_ahead();
  fontconfig.release();
  platform::FontFace face;
  ASSERT_TRUE(fontconfig.find("Times", face));
  expect_same_face(expected, face);
  // Loading again after a release, and ending while that load may still run.
  fontconfig.release();
  fontconfig.load_ahead();
}

}  // namespace
