// The music slots. The sound output pulls from the slot's buffer at the play position and moves
// it on, so the position is what the device has consumed; the streaming thread polls it every
// 10 ms and renders the half the device has just left.
// The thread runs with an explicit stack size (see music.h) and allocates nothing; what the
// threads share is told above the slot.
#include "runtime/music.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/modplug_settings.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"

namespace {

// Three threads meet in a slot: the program's, the streaming thread and the sound output's (SDL's
// audio thread; a test's device thread on the headless side). What they share:
// - the buffer: a half is written by one thread at a time (music_play before the thread starts,
//   then the streaming thread) and read by the output. Each fill ends with a release store to
//   `filled`, which every pull loads with acquire before it reads, so the output sees each half
//   whole; the streaming thread fills only the half the position says the device has left, and
//   takes the position with acquire, so the device's reads of a half come before its refill;
// - the play position: written by the pull, read by the streaming thread, reset by music_play
//   while the output is stopped;
// - the output flag (`output_running`) and `pulls_running`: the output is stopped by clearing the
//   flag and then waiting until no pull runs; a pull counts itself in before it reads the flag, so
//   (both sequentially consistent) a stop either sees the pull or the pull sees the stop. After
//   that nothing reads the buffer until music_play starts the output again;
// - `second_next`, set by music_play before the thread starts and then the thread's alone (the
//   start and the join order it);
// - the playing flag, written by the program and read by the streaming thread, and the row,
//   written at each fill and read by music_position.
// There is no separate streaming flag: the stop joins the thread, which waits for its very end,
// even for a thread that had not yet run its first line.
struct Slot {
  ModPlugModule module;
  std::vector<std::uint8_t> buffer;
  std::atomic<int> position{0};     // byte offset of the next byte the device takes
  std::atomic<unsigned> filled{0};  // halves filled so far: the hand-over of the buffer's bytes
  std::atomic<bool> output_running{false};
  std::atomic<int> pulls_running{0};
  std::atomic<int> playing{0};
  std::atomic<int> row{0};
  pthread_t thread{};
  bool thread_started = false;
  bool second_next = true;  // the half the streaming rule renders next (its thread's, or the pull's)
};

std::map<int, std::unique_ptr<Slot>> slots;
Slot* output_owner = nullptr;  // the slot the sound output pulls from

// The sound output's pull: silence while the slot's output is stopped, else the buffer in a loop.
void pull(void* user, std::uint8_t* out, int bytes) {
  auto* s = static_cast<Slot*>(user);
  s->pulls_running.fetch_add(1);
  if (!s->output_running.load()) {
    std::memset(out, 0, static_cast<std::size_t>(bytes));
    s->pulls_running.fetch_sub(1, std::memory_order_release);
    return;
  }
  s->filled.load(std::memory_order_acquire);  // every half filled so far is visible from here on
  int at = s->position.load(std::memory_order_relaxed);
  while (bytes > 0) {
    const int n = std::min(bytes, music_buffer_bytes - at);
    std::memcpy(out, s->buffer.data() + at, static_cast<std::size_t>(n));
    out += n;
    bytes -= n;
    at = (at + n) % music_buffer_bytes;
  }
  s->position.store(at, std::memory_order_release);
  s->pulls_running.fetch_sub(1, std::memory_order_release);
}

// Stops the output: once this returns no pull reads the buffer or the position until the output
// runs again. A pull takes microseconds, so the wait only yields.
void stop_output(Slot& s) {
  s.output_running.store(false);
  while (s.pulls_running.load() != 0) std::this_thread::yield();
}

// Renders one half; a song that has ended gives silence. The half and the row are published when
// the fill ends.
void fill(Slot& s, int at) {
  std::uint8_t* half = s.buffer.data() + at;
  const int got = std::max(0, ModPlug_Read(s.module.get(), half, music_half_bytes));
  if (got < music_half_bytes) std::memset(half + got, 0, static_cast<std::size_t>(music_half_bytes - got));
  s.filled.fetch_add(1, std::memory_order_release);
  s.row.store(ModPlug_GetCurrentRow(s.module.get()), std::memory_order_release);
}

// The streaming rule: once the device has moved into one half, the other half is rendered, once.
void stream_step(Slot& s) {
  const int at = s.position.load(std::memory_order_acquire);
  if (s.second_next && at < music_half_bytes) {
    fill(s, music_half_bytes);
    s.second_next = false;
  } else if (!s.second_next && at > music_half_bytes) {
    fill(s, 0);
    s.second_next = true;
  }
}

void* stream(void* user) {
  auto& s = *static_cast<Slot*>(user);
  while (s.playing.load(std::memory_order_acquire)) {
    platform::current().sleep_ms(music_poll_ms);
    if (!s.playing.load(std::memory_order_acquire)) break;  // stopped while asleep: render no more
    stream_step(s);
  }
  return nullptr;
}

// Where the platform has no threads, the pull keeps the streaming rule itself, on the program's
// one thread. Each pull (4096 frames, 93 ms) stands for the thread's 10 ms polls.
void pull_and_stream(void* user, std::uint8_t* out, int bytes) {
  pull(user, out, bytes);
  auto& s = *static_cast<Slot*>(user);
  if (!s.playing.load(std::memory_order_acquire) || !s.output_running.load(std::memory_order_acquire)) return;
  stream_step(s);
}

bool start_thread(Slot& s) {
  if (!memory_may_allocate("music thread", -1, music_thread_stack_bytes)) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, music_thread_stack_bytes);
  s.thread_started = pthread_create(&s.thread, &attr, stream, &s) == 0;
  pthread_attr_destroy(&attr);
  return s.thread_started;
}

// Stops the output and waits for the streaming thread; the module is never freed mid-render.
void stop(Slot& s) {
  s.playing.store(0, std::memory_order_release);
  stop_output(s);
  if (s.thread_started) pthread_join(s.thread, nullptr);
  s.thread_started = false;
}

void release(int music) {
  auto it = slots.find(music);
  if (it == slots.end()) return;
  Slot& s = *it->second;
  stop(s);
  if (output_owner == &s) {
    platform::current().audio_close();
    output_owner = nullptr;
  }
  slots.erase(it);
}

Slot* find(int music) {
  auto it = slots.find(music);
  return it == slots.end() ? nullptr : it->second.get();
}

}  // namespace

int music_init() {
  modplug_apply_card_settings();
  return 1;
}

int music_load_memory(int music, const std::uint8_t* address, int length) {
  release(music);
  std::unique_ptr<Slot> s;
  std::unique_ptr<Slot>* entry = nullptr;
  try {
    memory_may_fail("music", music, sizeof(Slot) + music_buffer_bytes);
    s = std::make_unique<Slot>();
    s->buffer.assign(music_buffer_bytes, 0);
    s->module = modplug_load_as_card(address, length);
    if (!s->module) {
      log_failure("music: libmodplug refused the module");
      return 0;
    }
    if (output_owner != nullptr) return 0;
    entry = &slots[music];  // the slot's place, made before the output can pull from it
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const platform::AudioCallback callback = platform::current().threads_available() ? pull : pull_and_stream;
  if (!platform::current().audio_open(callback, s.get())) {
    slots.erase(music);
    log_failure("music: the audio device would not open");
    return 0;
  }
  output_owner = s.get();
  *entry = std::move(s);
  return 1;
}

int music_play(int music) {
  Slot* s = find(music);
  if (s == nullptr) return 0;
  stop(*s);  // a playing slot starts again from where the rendering stands
  s->playing.store(1, std::memory_order_release);
  fill(*s, 0);
  s->position.store(0, std::memory_order_relaxed);
  s->second_next = true;
  if (platform::current().threads_available() && !start_thread(*s)) {
    // Without a thread to go on the output stays stopped: silence, and the row reads 0.
    s->playing.store(0, std::memory_order_release);
    return 0;
  }
  s->output_running.store(true, std::memory_order_release);
  return 1;
}

void music_stop(int music) {
  if (Slot* s = find(music)) stop(*s);
}

int music_position(int music) {
  const Slot* s = find(music);
  if (s == nullptr || !s->playing.load(std::memory_order_acquire)) return 0;
  return s->row.load(std::memory_order_acquire);
}

void music_release() {
  while (!slots.empty()) release(slots.begin()->first);
  service_released("music");
}
