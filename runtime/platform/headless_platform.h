// The headless side of the platform seam: a complete, deterministic backend for tests and
// benchmarks. Displays, keys, focus and the render device's state are settable; every frame's
// clear and draws are recorded, and so is every call that changes the window or the devices.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/font_fontconfig.h"
#include "runtime/platform/platform.h"

namespace platform {

struct RecordedFrame {
  bool cleared = false;
  std::uint8_t clear_rgb[3] = {0, 0, 0};
  std::vector<Quad> draws;
};

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform();

  // Settings a test makes before or during a run.
  std::vector<DisplayMode> display_modes;  // primary first; default one 1366 x 768, 32-bit storage
  std::array<std::uint8_t, 256> keys{};    // set-1 scan codes held down
  bool has_focus = true;
  bool window_possible = true;
  bool audio_possible = true;
  std::string screen_refusal;            // non-empty: screen_begin fails with this reason
  DeviceState device = DeviceState::usable;
  bool reset_succeeds = true;
  std::vector<Events> queued_events;  // handed out one per dispatch, front first
  double dpi = 96.0;                  // the desktop's text resolution
  int output_scale = 1;               // the renderer's pixels per window unit (2 on a doubled desktop)
  double scale = 1.0;                 // render_scale: device pixels per screen pixel (a page's ratio)
  // The face font_find offers for every family when set (a face in memory, as the web page has),
  // but for the symbol family when symbol_face is set too; unset, fontconfig matches the family on
  // this machine as the Linux side does.
  std::optional<FontFace> font_face;
  std::optional<FontFace> symbol_face;
  // The display's rate: a present with vsync waits one refresh, the retraces exact to the
  // microsecond (a second of 60 Hz refreshes is 1000000 us).
  double refresh_hz = 60.0;
  // A jittery display: each present with vsync then shows up to this many microseconds before or
  // after its retrace (less than half a refresh), by an amount that differs from present to present
  // in a fixed sequence; the errors do not add up.
  int refresh_jitter_us = 0;
  bool threads = true;  // false: a platform without threads, as the web page is
  bool thread_possible = true;  // false: thread_start fails, as when the system has no room for one
  // Called after every recorded call, with its name, so that a test can change focus, keys or the
  // device, or make sprites, at a chosen moment of a run; also after each dispatch, clear, sleep on
  // the side's own thread and present ("present": `pending` still holds the picture it showed).
  std::function<void(HeadlessPlatform& self, const std::string& call)> on_call;

  // What happened.
  bool keep_frames = true;               // false: count presents without keeping them
  // Only presents keep_from to keep_to (0 is the first present) are kept, so that a long run
  // with many draws per picture stays small; presented[0] is then present keep_from.
  int keep_from = 0;
  int keep_to = std::numeric_limits<int>::max();
  int present_count = 0;
  std::vector<RecordedFrame> presented;  // the kept presents, in order
  RecordedFrame pending;                 // drawn since the last present
  std::vector<std::string> calls;        // window, screen, cursor, device, audio and thread calls in order
  int clears = 0;
  std::map<int, Texture> textures;       // the device's current textures
  int dispatches = 0;
  int device_resets = 0;
  bool screen_up = false;
  bool cursor_visible = true;
  bool vsync = false;
  std::string title;
  Texture icon;
  long long clock_us = 0;  // advanced by present (one refresh with vsync) and sleep_ms
  long long presented_at = 0;  // the clock when the last present showed its picture

  // The system takes the render device away (a page's graphics context lost) and gives it back, as
  // the SDL side reports it: taken, the device is lost; given back, it can be restored and the
  // next dispatch reports regained activation.
  void device_take_away();
  void device_give_back();

  // The screen takes a new size and render scale, as a page's does when its window is resized or
  // a phone turns: the primary display and the begun screen become width x height, and the next
  // dispatch reports the change.
  void screen_change(int width, int height, double new_scale);

  // The picture of present n (0 is the first), or null when it was not kept.
  const RecordedFrame* presented_picture(int n) const;

  // Pulls `bytes` of audio through the open callback, as the sound device would. Safe on any
  // thread: like SDL's device lock, a pull and the opening or closing of the output exclude each
  // other.
  void audio_pull(std::uint8_t* out, int bytes);
  // A sound device of its own: a thread that pulls `chunk` bytes about every millisecond, as SDL's
  // audio thread does, and keeps what it heard, until audio_device_stop, which hands that over.
  void audio_device_start(int chunk);
  std::vector<std::uint8_t> audio_device_stop();
  // The bytes pulled so far. Read relaxed, so that watching it orders nothing between the device
  // thread and the caller, which would hide a missing hand-over from ThreadSanitizer.
  long long audio_device_pulled() const { return device_pulled_.load(std::memory_order_relaxed); }

  // Sleeps on any thread other than the one that made this side (the music's streaming thread)
  // neither move the clock nor call on_call, so that everything above stays on one thread. They
  // really sleep, unless worker stepping is on: then each parks until step_worker lets it go.
  void worker_stepping(bool on);
  // Waits (up to `timeout_ms`) until a worker is parked in a sleep.
  bool wait_worker_parked(int timeout_ms = 5000);
  // Lets the parked worker go and waits (up to 5 s) until it parks in its next sleep.
  bool step_worker();

  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  std::vector<DisplayMode> displays() override;
  bool window_create() override;
  void window_destroy() override;
  void window_set_icon(std::span<const std::uint8_t> rgba, int width, int height) override;
  std::string screen_begin(int width, int height, const std::string& title, bool vsync) override;
  void screen_end() override;
  void cursor_show(bool shown) override;
  void screen_size(int& width, int& height) override;
  double render_scale() override;
  double text_dpi() override;
  bool font_find(const std::string& family, FontFace& face) override;
  Events events_dispatch() override;
  bool keys_read(KeyStates state) override;
  DeviceState device_state() override;
  bool device_reset() override;
  bool texture_set(int texture, int width, int height, std::span<const std::uint8_t> rgba) override;
  void texture_release(int texture) override;
  void clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
  void draw(const Quad& quad) override;
  void present() override;
  std::int64_t presented_at_us() override;
  bool audio_init() override;
  bool audio_open(AudioCallback callback, void* user) override;
  void audio_close() override;
  void sleep_ms(int ms) override;
  Thread* thread_start(ThreadEntry entry, void* user, std::size_t stack_bytes, const char* name) override;
  void thread_join(Thread* thread) override;
  bool threads_available() override;

 private:
  void record(const std::string& call);
  bool window_ = false;
  Fontconfig fontconfig_;
  int screen_width_ = 0;
  int screen_height_ = 0;
  long long retraces_ = 0;     // presents with vsync, ever
  long long retrace_us_ = 0;   // the time of the last of them since the first, exact
  long long jitter_us_ = 0;    // how far the last of them showed off its retrace
  std::thread::id owner_;
  std::mutex worker_mutex_;
  std::condition_variable worker_changed_;
  bool worker_stepping_ = false;
  int workers_parked_ = 0;
  long long worker_parks_ = 0;     // sleeps that parked, ever
  long long worker_releases_ = 0;  // step_worker calls, ever
  std::mutex audio_mutex_;         // held around each pull and while the output opens or closes
  AudioCallback audio_callback_ = nullptr;
  void* audio_user_ = nullptr;
  std::thread device_;
  std::atomic<bool> device_running_{false};
  std::atomic<long long> device_pulled_{0};
  std::vector<std::uint8_t> device_heard_;  // the device thread's until it is joined
};

}  // namespace platform
