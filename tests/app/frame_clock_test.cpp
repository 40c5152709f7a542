// The card's clock, given present times by hand: which frame each pass draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/frame_clock.h"

namespace {

// Presents at chosen times (microseconds, the first at 0); -1 for a pass that presented nothing.
// The frames the passes after them draw, starting from frame 0 (the first picture).
std::vector<int> frames_for(const std::vector<std::int64_t>& presents) {
  FrameClock clock;
  std::vector<int> out;
  int frame = 0;
  for (const std::int64_t t : presents) {
    frame = t < 0 ? clock.frame_without_present(frame) : clock.frame_after_present(t, frame);
    out.push_back(frame);
  }
  return out;
}

struct ClockCase {
  const char* name;
  std::vector<std::int64_t> presents;
  std::vector<int> frames;
};

TEST(FrameClock, EachPassDrawsTheFrameOfItsDisplayTime) {
  const ClockCase cases[] = {
      {"60 Hz: a frame a picture", {0, 16666, 33333, 50000, 66666, 83333}, {1, 2, 3, 4, 5, 6}},
      {"120 Hz: each frame over two pictures", {0, 8333, 16666, 25000, 33333, 41666, 50000, 58333}, {1, 1, 2, 2, 3, 3, 4, 4}},
      {"30 Hz: two frames a picture", {0, 33333, 66666, 100000}, {1, 3, 5, 7}},
      {"144 Hz: 2.4 pictures a frame", {0, 6944, 13888, 20833, 27777, 34722, 41666}, {1, 1, 2, 2, 2, 3, 3}},
      // Each present 4 to 6 ms before or after its retrace, in turn.
      {"60 Hz, presents up to 6 ms off their retraces",
       {0, 21666, 28333, 56000, 60666, 87333, 95000, 122666},
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a picture 70 ms late: the frames missed are skipped", {0, 16666, 86666, 100000, 116666}, {1, 2, 6, 7, 8}},
      {"a present at the same time again shows its frame again", {0, 16666, 16666, 33333}, {1, 2, 2, 3}},
      // Nothing presented (the screen inactive): one frame a pass, and the count starts again at
      // the next present, wherever the clock stands.
      {"passes without a present", {0, 16666, -1, -1, 5000000, 5016666}, {1, 2, 3, 4, 5, 6}},
      // A stall of 20 s: ten seconds of frames at once, then on from there; one of 5 s is caught up.
      {"a display that stood still", {0, 16666, 20016666, 20033333, 20050000}, {1, 2, 602, 603, 604}},
      {"a display that stood still a while", {0, 16666, 5016666, 5033333}, {1, 2, 302, 303}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frames_for(c.presents), c.frames);
  }
}

// Thirty-two seconds of presents at a rate, exact to the microsecond: at every rate frame 1920 is
// drawn after a present between 1919/60 s after the first (half a frame earlier at most) and 32 s.
TEST(FrameClock, Frame1920ComesAfter32SecondsAtEveryRate) {
  for (const int hz : {30, 50, 60, 75, 120, 144, 165, 240, 360}) {
    SCOPED_TRACE(testing::Message() << hz << " Hz");
    FrameClock clock;
    int frame = 0;
    std::int64_t at = 0;
    for (long long n = 0; frame < 1920; ++n) {
      at = n * 1000000 / hz;
      frame = clock.frame_after_present(at, frame);
    }
    EXPECT_GE(at, 31975000);
    EXPECT_LE(at, 32000000);
  }
}

}  // namespace
