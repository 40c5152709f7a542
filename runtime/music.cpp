// The music slots. The sound output pulls from the slot's buffer at the play position and moves
// it on, so the position is what the device has consumed; the streaming thread polls it every
// 10 ms and renders the half the device has just left. The playing flag, the streaming flag and
// the row are the only values both threads touch, each an atomic. The thread runs with an explicit
// stack size (see music.h) and allocates nothing.
#include "runtime/music.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/modplug_settings.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"

namespace {

struct Slot {
  ModPlugModule module;
  std::vector<std::uint8_t> buffer;
  std::atomic<int> position{0};          // byte offset of the next byte the device takes
  std::atomic<bool> output_running{false};
  std::atomic<int> playing{0};
  std::atomic<int> streaming{0};
  std::atomic<int> row{0};
  pthread_t thread{};
  bool thread_started = false;
  bool second_next = true;  // without threads: the half the pull renders next
};

std::map<int, std::unique_ptr<Slot>> slots;
Slot* output_owner = nullptr;  // the slot the sound output pulls from

// The sound output's pull: silence until the slot's output runs, then the buffer in a loop.
void pull(void* user, std::uint8_t* out, int bytes) {
  auto* s = static_cast<Slot*>(user);
  if (!s->output_running.load(std::memory_order_acquire)) {
    std::memset(out, 0, static_cast<std::size_t>(bytes));
    return;
  }
  int at = s->position.load(std::memory_order_acquire);
  while (bytes > 0) {
    const int n = std::min(bytes, music_buffer_bytes - at);
    std::memcpy(out, s->buffer.data() + at, static_cast<std::size_t>(n));
    out += n;
    bytes -= n;
    at = (at + n) % music_buffer_bytes;
  }
  s->position.store(at, std::memory_order_release);
}

// Renders one half; a song that has ended gives silence. The row is published when the fill ends.
void fill(Slot& s, int at) {
  std::uint8_t* half = s.buffer.data() + at;
  const int got = std::max(0, ModPlug_Read(s.module.get(), half, music_half_bytes));
  if (got < music_half_bytes) std::memset(half + got, 0, static_cast<std::size_t>(music_half_bytes - got));
  s.row.store(ModPlug_GetCurrentRow(s.module.get()), std::memory_order_release);
}

void* stream(void* user) {
  auto& s = *static_cast<Slot*>(user);
  s.streaming.store(1, std::memory_order_release);
  bool second_next = true;
  while (s.playing.load(std::memory_order_acquire)) {
    platform::current().sleep_ms(music_poll_ms);
    if (!s.playing.load(std::memory_order_acquire)) break;  // stopped while asleep: render no more
    const int at = s.position.load(std::memory_order_acquire);
    if (second_next && at < music_half_bytes) {
      fill(s, music_half_bytes);
      second_next = false;
    } else if (!second_next && at > music_half_bytes) {
      fill(s, 0);
      second_next = true;
    }
  }
  s.streaming.store(0, std::memory_order_release);
  return nullptr;
}

// Where the platform has no threads, the pull keeps the streaming thread's rule itself, on the
// program's one thread: once the device has moved into one half, the other half is rendered, once.
// Each pull (4096 frames, 93 ms) stands for the thread's 10 ms polls.
void pull_and_stream(void* user, std::uint8_t* out, int bytes) {
  pull(user, out, bytes);
  auto& s = *static_cast<Slot*>(user);
  if (!s.playing.load(std::memory_order_acquire) || !s.output_running.load(std::memory_order_acquire)) return;
  const int at = s.position.load(std::memory_order_acquire);
  if (s.second_next && at < music_half_bytes) {
    fill(s, music_half_bytes);
    s.second_next = false;
  } else if (!s.second_next && at > music_half_bytes) {
    fill(s, 0);
    s.second_next = true;
  }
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

void stop(Slot& s) {
  s.playing.store(0, std::memory_order_release);
  s.output_running.store(false, std::memory_order_release);
  if (s.thread_started) pthread_join(s.thread, nullptr);  // the module is never freed mid-render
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
  if (s->playing.load(std::memory_order_acquire)) stop(*s);
  s->playing.store(1, std::memory_order_release);
  fill(*s, 0);
  s->position.store(0, std::memory_order_release);
  s->second_next = true;
  const bool started = platform::current().threads_available() ? start_thread(*s) : true;
  s->output_running.store(true, std::memory_order_release);
  return started ? 1 : 0;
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
