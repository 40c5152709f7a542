// Frame pacing on absolute deadlines, driven with chosen times: no sleeping, no clock.
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/platform/pacing.h"

namespace {

using platform::PresentSchedule;
using Clock = PresentSchedule::Clock;
using std::chrono::microseconds;

const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

// Microseconds since t0, for readable failures.
long long at(Clock::time_point t) { return std::chrono::duration_cast<microseconds>(t - t0).count(); }

TEST(PresentSchedule, DeadlinesFollowTheRateFromTheStart) {
  PresentSchedule s;
  s.start(50, 60, t0);  // 20 ms: a whole number of microseconds
  EXPECT_EQ(at(s.next(t0)), 20000);
  EXPECT_EQ(at(s.next(t0 + microseconds(20100))), 40000);
  EXPECT_EQ(at(s.next(t0 + microseconds(40050))), 60000);
}

TEST(PresentSchedule, ALateFrameDoesNotShiftTheDeadlinesAfterIt) {
  PresentSchedule s;
  s.start(50, 60, t0);
  EXPECT_EQ(at(s.next(t0 + microseconds(1000))), 20000);
  // Asked 15 ms after its deadline (less than a period late): the frame is late, the next are not.
  EXPECT_EQ(at(s.next(t0 + microseconds(55000))), 40000);
  EXPECT_EQ(at(s.next(t0 + microseconds(56000))), 60000);
  EXPECT_EQ(at(s.next(t0 + microseconds(61000))), 80000);
}

TEST(PresentSchedule, AFrameMoreThanAPeriodLateRestartsTheSchedule) {
  PresentSchedule s;
  s.start(50, 60, t0);
  EXPECT_EQ(at(s.next(t0)), 20000);
  // The next deadline would be 40 ms; asked at 70 ms it is more than a period behind.
  EXPECT_EQ(at(s.next(t0 + microseconds(70000))), 70000);
  EXPECT_EQ(at(s.next(t0 + microseconds(71000))), 90000);
}

TEST(PresentSchedule, AnUnknownRateTakesTheFallback) {
  for (int hz : {0, -1}) {
    SCOPED_TRACE(hz);
    PresentSchedule s;
    s.start(hz, 50, t0);
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(s.period()).count(), 20000);
  }
}

}  // namespace
