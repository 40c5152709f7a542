// The headless side's record of presented pictures, whole or a window of them.
#include <gtest/gtest.h>

#include "tests/runtime/headless_screen.h"

namespace {

// Presents pictures 0 to count - 1, picture n holding n + 1 draws of sprite 1.
void present_pictures(int count) {
  for (int n = 0; n < count; ++n) {
    screen_clear(0);
    for (int k = 0; k <= n; ++k) sprite_draw(1, 0, 0);
    screen_flip();
  }
}

TEST(HeadlessRecord, KeepsEveryPictureOrOnlyTheWindowAsked) {
  struct Case {
    const char* name;
    bool keep;
    int from, to;
    int kept;
  };
  const Case cases[] = {{"all", true, 0, 1000, 10}, {"window", true, 3, 5, 3}, {"one", true, 9, 9, 1},
                        {"past the end", true, 20, 30, 0}, {"none", false, 0, 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen screen;
    sprite_create(1, 2, 2, 0);
    screen.side.keep_frames = c.keep;
    screen.side.keep_from = c.from;
    screen.side.keep_to = c.to;
    present_pictures(10);
    EXPECT_EQ(screen.side.present_count, 10);
    ASSERT_EQ(screen.side.presented.size(), static_cast<std::size_t>(c.kept));
    for (int n = 0; n < 10; ++n) {
      const platform::RecordedFrame* p = screen.side.presented_picture(n);
      if (c.keep && n >= c.from && n <= c.to) {
        ASSERT_NE(p, nullptr) << "picture " << n;
        EXPECT_EQ(p->draws.size(), static_cast<std::size_t>(n + 1)) << "picture " << n;
      } else {
        EXPECT_EQ(p, nullptr) << "picture " << n;
      }
    }
    // The picture being drawn is there whatever is kept.
    EXPECT_EQ(screen.side.pending.draws.size(), 10u);
  }
}

}  // namespace
