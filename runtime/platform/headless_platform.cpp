// The headless platform side: records instead of rendering, and keeps a clock of its own so that
// pacing is observable without waiting.
#include "runtime/platform/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

#include "runtime/memory.h"
#include "runtime/platform/sdl_thread.h"

namespace platform {

// Plays the system's part in memory, so that a run can be steered and inspected. Draws gather in
// `pending` from a clear until present copies them to `presented`, and texture_set fills the map
// that a device reset or the screen's end empties. Time is simulated: present and the owner
// thread's sleeps advance clock_us without waiting. Other threads meet the object under two locks,
// audio_mutex_ for the sound callback and worker_mutex_ for stepped sleeps. The thread that
// constructs the object becomes the owner.
HeadlessPlatform::HeadlessPlatform() : owner_(std::this_thread::get_id()) {
  display_modes.push_back({1366, 768, 24, 4, 60});
}

const RecordedFrame* HeadlessPlatform::presented_picture(int n) const {
  if (!keep_frames || n < keep_from || n > keep_to) return nullptr;
  // With keep_from at 10, present 12 is presented[2]. A present still to come falls past the end
  // and gives null. The pointer goes into the vector, so a later kept present may invalidate it.
  const auto index = static_cast<std::size_t>(n - keep_from);
  return index < presented.size() ? &presented[index] : nullptr;
}

// The device thread uses this object's members, and destroying a std::thread that is still
// joinable ends the program, so it is joined first.
HeadlessPlatform::~HeadlessPlatform() { audio_device_stop(); }

void HeadlessPlatform::audio_pull(std::uint8_t* out, int bytes) {
  std::lock_guard<std::mutex> lock(audio_mutex_);
  // The lock is held through the callback, so a callback that opened or closed the output itself
  // would deadlock. With no callback `out` is left as it was.
  if (audio_callback_ != nullptr) audio_callback_(audio_user_, out, bytes);
}

void HeadlessPlatform::audio_device_start(int chunk) {
  // Joining an earlier device thread first makes it sound to touch device_heard_ here; what that
  // thread heard is dropped.
  audio_device_stop();
  device_heard_.clear();
  device_pulled_.store(0, std::memory_order_relaxed);
  device_running_ = true;
  device_ = std::thread([this, chunk] {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(chunk));
    while (device_running_) {
      // A pull with the output closed writes nothing, so without this the previous chunk would be
      // heard again instead of silence.
      std::fill(out.begin(), out.end(), std::uint8_t{0});
      audio_pull(out.data(), chunk);
      device_heard_.insert(device_heard_.end(), out.begin(), out.end());
      device_pulled_.fetch_add(chunk, std::memory_order_relaxed);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

std::vector<std::uint8_t> HeadlessPlatform::audio_device_stop() {
  if (!device_.joinable()) return {};
  device_running_ = false;
  // device_heard_ has no lock of its own: the join is what hands it from the device thread to the
  // caller.
  device_.join();
  return std::move(device_heard_);
}

void HeadlessPlatform::record(const std::string& call) {
  // Callers record before they act, so the hook can still change the outcome: clearing
  // window_possible on "window_create" makes that same call fail.
  calls.push_back(call);
  if (on_call) on_call(*this, call);
}

std::vector<DisplayMode> HeadlessPlatform::displays() { return display_modes; }

bool HeadlessPlatform::window_create() {
  record("window_create");
  window_ = window_possible;
  return window_;
}

void HeadlessPlatform::window_destroy() {
  record("window_destroy");
  window_ = false;
}

void HeadlessPlatform::window_set_icon(std::span<const std::uint8_t> rgba, int width, int height) {
  record("window_set_icon");
  if (!rgba_fits(rgba, width, height)) return;
  icon.width = width;
  icon.height = height;
  icon.rgba.assign(rgba.begin(), rgba.end());
}

std::string HeadlessPlatform::screen_begin(int width, int height, const std::string& t, bool v) {
  record("screen_begin");
  if (!window_) return "no window";
  if (!screen_refusal.empty()) return screen_refusal;
  screen_up = true;
  screen_width_ = width;
  screen_height_ = height;
  title = t;
  vsync = v;
  // Draws left over from an earlier screen must not show in the new one's first present.
  pending = RecordedFrame{};
  return "";
}

void HeadlessPlatform::screen_end() {
  record("screen_end");
  screen_up = false;
  screen_width_ = screen_height_ = 0;
  textures.clear();
}

void HeadlessPlatform::screen_size(int& width, int& height) {
  // A 1366 x 768 screen with output_scale 2 reports 2732 x 1536; without a screen both sides are
  // 0.
  width = screen_width_ * output_scale;
  height = screen_height_ * output_scale;
}

double HeadlessPlatform::render_scale() { return scale; }

double HeadlessPlatform::text_dpi() { return dpi; }

bool HeadlessPlatform::font_find(const std::string& family, FontFace& face) {
  // font_face is the switch: symbol_face set alone has no effect, and fontconfig is asked.
  if (!font_face) return fontconfig_.find(family, face);
  face = symbol_face && family == symbol_font_family ? *symbol_face : *font_face;
  return true;
}

void HeadlessPlatform::cursor_show(bool shown) {
  record(shown ? "cursor_show" : "cursor_hide");
  cursor_visible = shown;
}

Events HeadlessPlatform::events_dispatch() {
  ++dispatches;
  // The hook runs before the queue is looked at, so an event it queues can be returned by this
  // same dispatch.
  if (on_call) on_call(*this, "dispatch");
  if (queued_events.empty()) return {};
  Events e = queued_events.front();
  queued_events.erase(queued_events.begin());
  return e;
}

bool HeadlessPlatform::keys_read(KeyStates state) {
  if (!has_focus || !screen_up) {
    for (int i = 0; i < 256; ++i) state[i] = 0;
    return false;
  }
  for (int i = 0; i < 256; ++i) state[i] = keys[static_cast<std::size_t>(i)];
  return true;
}

DeviceState HeadlessPlatform::device_state() { return device; }

void HeadlessPlatform::device_take_away() {
  record("device_taken_away");
  device = DeviceState::lost;
}

void HeadlessPlatform::device_give_back() {
  record("device_given_back");
  device = DeviceState::restorable;
  queued_events.push_back({.activation_changed = true, .active = true});
}

void HeadlessPlatform::screen_change(int width, int height, double new_scale) {
  record("screen_change");
  if (!display_modes.empty()) {
    display_modes.front().width = width;
    display_modes.front().height = height;
  }
  // Without a begun screen the size stays 0 x 0; only the display and the scale change.
  if (screen_up) {
    screen_width_ = width;
    screen_height_ = height;
  }
  scale = new_scale;
  queued_events.push_back({.screen_changed = true});
}

bool HeadlessPlatform::device_reset() {
  record("device_reset");
  ++device_resets;
  // A failed attempt is still counted, and leaves the device state and the textures as they were.
  if (!reset_succeeds) return false;
  textures.clear();  // a new device holds no textures until they are given again
  device = DeviceState::usable;
  return true;
}

// A new texture, or one of another size, takes device memory, which the memory service may refuse
// (a refusal leaves no texture); new pixels for a texture of the same size take none.
bool HeadlessPlatform::texture_set(int texture, int width, int height, std::span<const std::uint8_t> rgba) {
  if (!rgba_fits(rgba, width, height)) return false;
  try {
    const auto it = textures.find(texture);
    // Only a new or resized picture asks the memory service, so repainting at the same size is not
    // refused by it.
    if (it == textures.end() || it->second.width != width || it->second.height != height) {
      memory_may_fail("texture", texture, rgba.size());
    }
    Texture& t = textures[texture];
    t.width = width;
    t.height = height;
    t.rgba.assign(rgba.begin(), rgba.end());
  } catch (const std::bad_alloc&) {
    // This also removes the entry that textures[texture] may just have made, so no half-filled
    // texture remains.
    textures.erase(texture);
    return false;
  }
  return true;
}

void HeadlessPlatform::texture_release(int texture) { textures.erase(texture); }

void HeadlessPlatform::clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // The draw list keeps its room: a picture of 512 flakes should not cost allocations.
  pending.draws.clear();
  pending.cleared = true;
  pending.clear_rgb[0] = red;
  pending.clear_rgb[1] = green;
  pending.clear_rgb[2] = blue;
  ++clears;
  if (on_call) on_call(*this, "clear");
}

void HeadlessPlatform::draw(const Quad& quad) { pending.draws.push_back(quad); }

void HeadlessPlatform::present() {
  const int number = present_count++;
  // A copy, because the hook below still reads `pending`; its draws stay until the next clear or
  // screen_begin.
  if (keep_frames && number >= keep_from && number <= keep_to) presented.push_back(pending);
  if (vsync) {
    ++retraces_;
    // The time is worked out from the retrace count, not by adding rounded periods: at 60 Hz the
    // retraces fall at 16666, 33333 and 50000 us, so rounding never builds up. The small addend
    // keeps floor from losing a microsecond when the quotient lands just under a whole number.
    const auto retrace = static_cast<long long>(std::floor(static_cast<double>(retraces_) * 1e6 / refresh_hz + 1e-6));
    clock_us += retrace - retrace_us_;
    retrace_us_ = retrace;
    if (refresh_jitter_us > 0) {
      // A fixed sequence spread over [-jitter, +jitter]: the present's number, hashed.
      auto h = static_cast<std::uint64_t>(retraces_) * 0x9E3779B97F4A7C15ULL;
      h ^= h >> 29;
      // A jitter of 3 gives a span of 7; the remainder 0 to 6, less 3, is an offset from -3 to 3.
      const long long span = 2LL * refresh_jitter_us + 1;
      const long long off = static_cast<long long>(h % static_cast<std::uint64_t>(span)) - refresh_jitter_us;
      // The last offset is taken back as the new one goes in: after +3, an offset of -2 moves the
      // clock by -5, so it stays tied to the exact retrace.
      clock_us += off - jitter_us_;
      jitter_us_ = off;
    }
  }
  presented_at = clock_us;
  if (on_call) on_call(*this, "present");
}

std::int64_t HeadlessPlatform::presented_at_us() { return presented_at; }

bool HeadlessPlatform::audio_init() {
  record("audio_init");
  return audio_possible;
}

bool HeadlessPlatform::audio_open(AudioCallback callback, void* user) {
  record("audio_open");
  if (!audio_possible) return false;
  // Callback and user change together under the lock, so a pull cannot pair one with the other's
  // old value.
  std::lock_guard<std::mutex> lock(audio_mutex_);
  audio_callback_ = callback;
  audio_user_ = user;
  return true;
}

void HeadlessPlatform::audio_close() {
  record("audio_close");
  // Waits for a pull in progress; once this returns, no callback is still using `user`.
  std::lock_guard<std::mutex> lock(audio_mutex_);
  audio_callback_ = nullptr;
  audio_user_ = nullptr;
}

void HeadlessPlatform::worker_stepping(bool on) {
  std::lock_guard<std::mutex> lock(worker_mutex_);
  worker_stepping_ = on;
  // Turning stepping off also frees parked workers, whose wait checks the flag.
  worker_changed_.notify_all();
}

bool HeadlessPlatform::wait_worker_parked(int timeout_ms) {
  std::unique_lock<std::mutex> lock(worker_mutex_);
  return worker_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return workers_parked_ > 0; });
}

bool HeadlessPlatform::step_worker() {
  std::unique_lock<std::mutex> lock(worker_mutex_);
  if (!worker_changed_.wait_for(lock, std::chrono::seconds(5), [this] { return workers_parked_ > 0; })) return false;
  // The count is read under the lock before the release, so the worker's next park cannot be
  // missed: from 4 parks, success means reaching 5. False means that nobody was parked in time, or
  // that the worker did not sleep again, for example because it ended.
  const long long parks = worker_parks_;
  ++worker_releases_;
  worker_changed_.notify_all();
  return worker_changed_.wait_for(lock, std::chrono::seconds(5), [&] { return worker_parks_ > parks; });
}

void HeadlessPlatform::sleep_ms(int ms) {
  if (std::this_thread::get_id() != owner_) {
    std::unique_lock<std::mutex> lock(worker_mutex_);
    if (!worker_stepping_) {
      // A real sleep holding the lock would block the stepping calls for its whole length.
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    // A worker that parks when the count is 7 leaves at 8, so earlier releases do not let it
    // through. One release frees every worker parked at that moment.
    const long long ticket = worker_releases_;
    ++workers_parked_;
    ++worker_parks_;
    worker_changed_.notify_all();
    worker_changed_.wait(lock, [&] { return worker_releases_ != ticket || !worker_stepping_; });
    --workers_parked_;
    worker_changed_.notify_all();
    return;
  }
  // On the owner thread a sleep takes no real time: 5 ms just adds 5000 us to the clock.
  clock_us += static_cast<long long>(ms) * 1000;
  if (on_call) on_call(*this, "sleep");
}

// A real thread with the stack size asked for, as the SDL side starts it, so that the sanitizer
// builds run the music's streaming on the stack it has on Linux.
// Made through SDL, as the SDL side makes them: the decoders a thread runs may call SDL.
Thread* HeadlessPlatform::thread_start(ThreadEntry entry, void* user, std::size_t stack_bytes, const char* name) {
  record("thread_start");
  // The refusal comes after the record, so failed starts show in `calls` too.
  if (!thread_possible) return nullptr;
  return sdl_thread_start(entry, user, stack_bytes, name);
}

void HeadlessPlatform::thread_join(Thread* thread) {
  record("thread_join");
  sdl_thread_join(thread);
}

bool HeadlessPlatform::threads_available() { return threads; }

}  // namespace platform
