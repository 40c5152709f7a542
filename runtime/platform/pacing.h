// Frame pacing on absolute deadlines at the display's rate, for a renderer that cannot wait for
// the retrace itself. Portable: the SDL side asks it when to present and sleeps until then, and
// tests drive it with chosen times.
#pragma once

#include <chrono>

namespace platform {

class PresentSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // One present per `refresh_hz` (a rate of 0 or less counts as `fallback_hz`), the first due
  // one period after `now`.
  void start(int refresh_hz, int fallback_hz, Clock::time_point now);
  // When the next present is due, asked at `now` just before presenting: one period after the
  // last deadline, so a late frame does not shift the ones after it; a deadline more than a whole
  // period in the past restarts the schedule at `now`.
  Clock::time_point next(Clock::time_point now);
  Clock::duration period() const { return period_; }

 private:
  Clock::duration period_{};
  Clock::time_point deadline_{};
};

}  // namespace platform
