// Frame pacing on absolute deadlines (see pacing.h).
#include "runtime/platform/pacing.h"

namespace platform {

void PresentSchedule::start(int refresh_hz, int fallback_hz, Clock::time_point now) {
  const int hz = refresh_hz > 0 ? refresh_hz : fallback_hz;
  // Truncates to whole clock ticks, so 60 Hz gives slightly under 1/60 s.
  period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  deadline_ = now;
}

PresentSchedule::Clock::time_point PresentSchedule::next(Clock::time_point now) {
  deadline_ += period_;
  // With a 10 ms period and a last deadline of 100, asking at 115 keeps 110, while asking at 125
  // restarts at 125.
  if (deadline_ + period_ < now) deadline_ = now;
  return deadline_;
}

}  // namespace platform
