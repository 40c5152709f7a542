// The card's clock (see frame_clock.h), in whole microseconds: no rounding adds up over a run.
#include "app/frame_clock.h"

#include <algorithm>

namespace {

// Microseconds times frames_per_second: one frame is a million of them.
constexpr std::int64_t frame_units = 1000000;

}  // namespace

// The presents are placed half a display period after the frames' moments, so that the times a
// display reports may scatter about its retraces by up to half a period without a frame shown
// again or skipped: at 60 Hz every retrace lies on a frame's moment (8 ms either way), at 120 Hz
// every other one (4 ms either way). The period is the longest of the last few intervals between
// presents, so that presents that scatter count as the slower display; a display slower than
// 60 Hz is placed half a frame after.
std::int64_t FrameClock::lead_units() const {
  if (intervals_seen_ == 0) return frame_units / 2;
  const std::int64_t longest = *std::max_element(intervals_.begin(), intervals_.begin() + intervals_seen_);
  return std::min(frame_units / 2, longest * frames_per_second / 2);
}

int FrameClock::frame_after_present(std::int64_t presented_us, int frame) {
  if (!counting_) {
    counting_ = true;
    from_us_ = last_us_ = presented_us;
    from_frame_ = frame + 1;
    return from_frame_;
  }
  intervals_[static_cast<std::size_t>(interval_next_)] = presented_us > last_us_ ? presented_us - last_us_ : 0;
  interval_next_ = (interval_next_ + 1) % interval_memory;
  intervals_seen_ = std::min(intervals_seen_ + 1, interval_memory);
  last_us_ = presented_us;
  const std::int64_t elapsed = presented_us > from_us_ ? presented_us - from_us_ : 0;
  const std::int64_t due = from_frame_ + (elapsed * frames_per_second + lead_units()) / frame_units;
  if (due <= frame) return frame;
  if (due - frame <= max_frames_per_present) return static_cast<int>(due);
  from_us_ = presented_us;
  from_frame_ = frame + max_frames_per_present;
  return from_frame_;
}

int FrameClock::frame_without_present(int frame) {
  counting_ = false;
  return frame + 1;
}
