// The card's clock is display time: one step (one frame of the snow, one count of frame_counter)
// for every 1/60 s since the card's first picture reached the screen, however often the display
// shows a picture. At 60 Hz that is one step per picture; a faster display shows a step over
// several pictures; a slower one, or a picture that came late, has the steps missed taken together
// and the latest drawn. Portable: the times come from the screen's presents, and tests give them.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int frames_per_second = 60;
// At most this many steps after one present (ten seconds of the card, a few milliseconds of
// work): a display that stood still longer (a tab in the background, a stopped process) goes on
// from where it stood, the time beyond lost, rather than running through all it missed. A start
// that takes seconds is caught up (in Chromium with the CPU throttled 4x, a limit of two seconds
// lost 3.9 s of the card).
inline constexpr int max_frames_per_present = 600;

class FrameClock {
 public:
  // The frame the pass after a present at `presented_us` (microseconds on the platform's steady
  // clock) draws, the pass before it having drawn `frame`: never less than `frame`, at most
  // max_frames_per_present more. The first present starts the count: its pass draws frame + 1.
  int frame_after_present(std::int64_t presented_us, int frame);
  // A pass that presented nothing (the screen inactive, its device lost, its size changed) draws
  // the next frame, and the next present starts the count again from there.
  int frame_without_present(int frame);

 private:
  // The display's period is judged from the last few intervals between presents.
  static constexpr int interval_memory = 7;
  std::int64_t lead_units() const;

  bool counting_ = false;
  std::int64_t from_us_ = 0;  // the present the count starts at
  int from_frame_ = 0;        // and the frame drawn after it
  std::int64_t last_us_ = 0;  // the last present
  std::array<std::int64_t, interval_memory> intervals_{};
  int interval_next_ = 0;
  int intervals_seen_ = 0;  // up to interval_memory
};
