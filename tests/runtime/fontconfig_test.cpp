// fontconfig's match loaded ahead on a thread of its own: the face found is the one a find that
// loads fontconfig itself finds, and letting go or ending while the load runs waits for it.
// Labelled for the ThreadSanitizer build, which checks the hand-over of the loaded state.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "runtime/platform/font_fontconfig.h"

namespace {

// Loads that have returned, and how long the next ones take before they start.
std::atomic<int> loads_returned{0};
std::atomic<int> load_delay_ms{0};

}  // namespace

// This program's own load, which the finder calls ahead of fontconfig's: fontconfig's after the
// delay, then counted, so that a case can see whether ending waited for a load still running.
extern "C" FcConfig* FcInitLoadConfigAndFonts() {
  using Load = FcConfig* (*)();
  static const Load fontconfig_load = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "FcInitLoadConfigAndFonts"));
  std::this_thread::sleep_for(std::chrono::milliseconds(load_delay_ms.load()));
  FcConfig* config = fontconfig_load();
  loads_returned.fetch_add(1);
  return config;
}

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
}

// Loading again after a release, and ending while that load runs (it starts 300 ms late): the
// end waits for it.
TEST(Fontconfig, EndingWhileLoadingWaitsForTheLoad) {
  int before = 0;
  {
    platform::Fontconfig fontconfig;
    platform::FontFace face;
    ASSERT_TRUE(fontconfig.find("Times", face));
    fontconfig.release();
    before = loads_returned.load();
    load_delay_ms = 300;
    fontconfig.load_ahead();
  }
  load_delay_ms = 0;
  EXPECT_EQ(loads_returned.load(), before + 1) << "the finder ended before the load it started had returned";
}

}  // namespace
