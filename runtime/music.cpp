// The music slots. Fill n (n = 0, 1, 2, ...) renders half n % 2 of the slot's buffer; the sound
// output pulls the fills in order and counts the bytes it has taken; the streaming thread polls
// that count every 10 ms and renders the next fill once the half it goes to has been played.
// The thread is the platform's (thread_start), with an explicit stack size (see music.h), and
// allocates nothing; what the threads share is told above the slot.
#include "runtime/music.h"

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
#include "runtime/sound.h"

namespace {

// Three threads meet in a slot: the program's, the streaming thread and the sound output's (SDL's
// audio thread; a test's device thread on the headless side). What they share:
// - the buffer, through two counts. `filled` is the number of fills done since music_play; the
//   filler (music_play for fill 0 before the output runs, then the streaming thread, or the pull
//   itself where there are no threads) stores it with release after a fill's last byte. `position`
//   is the number of bytes of music the pull has taken since music_play; the pull stores it with
//   release after its last read. Each pull loads `filled` with acquire and reads only the bytes
//   of fills already counted, so it sees every half whole and never the half being rendered; the
//   rest of its request is silence (an underrun, when the streaming thread is late) and `position`
//   stays at the first byte not played, where the music goes on once the fill is there. The
//   streaming thread loads `position` with acquire and starts fill n only once the pull has taken
//   the last byte of fill n - 2, which that half held, so every read of a half comes before its
//   refill. When the streaming thread keeps up the pull never waits and the bytes are libmodplug's
//   rendering, in order;
// - the row: stored at each fill (release) and read by music_position (acquire). It is the row the
//   renderer reached, so it holds through an underrun and moves on with the next fill;
// - the output flag (`output_running`) and `pulls_running`: the output is stopped by clearing the
//   flag and then waiting until no pull runs; a pull counts itself in before it reads the flag, so
//   (both sequentially consistent) a stop either sees the pull or the pull sees the stop. After
//   that nothing reads the buffer or `position` until music_play starts the output again;
// - the module: only the filler renders it; the program renders fill 0 and frees the module only
//   after the stop has joined the thread;
// - the playing flag, written by the program and read by the streaming thread;
// - the thread's handle and the counts' reset: music_play clears `position` and `filled` and
//   renders fill 0 while the output is stopped and no streaming thread runs; starting the thread
//   and then the output (release store, sequentially consistent load) hands them over. The stop
//   joins the thread, which waits for its very end, even for a thread that had not yet run its
//   first line; so there is no separate streaming flag.
struct Slot {
  ModPlugModule module;
  std::vector<std::uint8_t> buffer;
  // Bytes of music the pull has taken since music_play: the next one sits at position % buffer.
  std::atomic<std::uint64_t> position{0};
  std::atomic<std::uint64_t> filled{0};  // fills done since music_play: the hand-over of the buffer
  std::atomic<bool> output_running{false};
  std::atomic<int> pulls_running{0};
  std::atomic<int> playing{0};
  std::atomic<int> row{0};
  platform::Thread* thread = nullptr;  // the streaming thread, the program's thread's alone
};

std::map<int, std::unique_ptr<Slot>> slots;
Slot* output_owner = nullptr;  // the slot the sound output pulls from

// The sound output's pull: silence while the slot's output is stopped, else the fills in order,
// and silence for what is not filled yet.
void pull(void* user, std::uint8_t* out, int bytes) {
  auto* s = static_cast<Slot*>(user);
  s->pulls_running.fetch_add(1);
  if (!s->output_running.load()) {
    std::memset(out, 0, static_cast<std::size_t>(bytes));
    s->pulls_running.fetch_sub(1, std::memory_order_release);
    return;
  }
  const std::uint64_t at = s->position.load(std::memory_order_relaxed);  // only pulls move it
  const std::uint64_t ready = s->filled.load(std::memory_order_acquire) * music_half_bytes;
  const std::uint64_t waiting = ready > at ? ready - at : 0;  // filled and not yet played
  const int music = static_cast<int>(std::min(waiting, static_cast<std::uint64_t>(bytes)));
  int from = static_cast<int>(at % music_buffer_bytes);
  for (int done = 0; done < music;) {
    const int n = std::min(music - done, music_buffer_bytes - from);
    std::memcpy(out + done, s->buffer.data() + from, static_cast<std::size_t>(n));
    done += n;
    from = 0;
  }
  std::memset(out + music, 0, static_cast<std::size_t>(bytes - music));
  s->position.store(at + static_cast<std::uint64_t>(music), std::memory_order_release);
  s->pulls_running.fetch_sub(1, std::memory_order_release);
}

// Stops the output: once this returns no pull reads the buffer or the position until the output
// runs again. A pull takes microseconds, so the wait only yields.
void stop_output(Slot& s) {
  s.output_running.store(false);
  while (s.pulls_running.load() != 0) std::this_thread::yield();
}

// Renders the next fill into its half; a song that has ended gives silence. The half and the row
// are published when the fill ends.
void fill(Slot& s) {
  const std::uint64_t n = s.filled.load(std::memory_order_relaxed);  // only the filler moves it
  std::uint8_t* half = s.buffer.data() + (n % 2) * music_half_bytes;
  const int got = std::max(0, ModPlug_Read(s.module.get(), half, music_half_bytes));
  if (got < music_half_bytes) std::memset(half + got, 0, static_cast<std::size_t>(music_half_bytes - got));
  s.row.store(ModPlug_GetCurrentRow(s.module.get()), std::memory_order_release);
  s.filled.store(n + 1, std::memory_order_release);
}

// The streaming rule: fill n once the pull has taken every byte of fill n - 2 (fill 1 at once).
void stream_step(Slot& s) {
  const std::uint64_t next = s.filled.load(std::memory_order_relaxed);
  if (s.position.load(std::memory_order_acquire) + music_half_bytes >= next * music_half_bytes) fill(s);
}

int stream(void* user) {
  auto& s = *static_cast<Slot*>(user);
  while (s.playing.load(std::memory_order_acquire)) {
    platform::current().sleep_ms(music_poll_ms);
    if (!s.playing.load(std::memory_order_acquire)) break;  // stopped while asleep: render no more
    stream_step(s);
  }
  return 0;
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
  s.thread = platform::current().thread_start(stream, &s, music_thread_stack_bytes, "music");
  return s.thread != nullptr;
}

// Stops the output and waits for the streaming thread; the module is never freed mid-render.
void stop(Slot& s) {
  s.playing.store(0, std::memory_order_release);
  stop_output(s);
  if (s.thread != nullptr) platform::current().thread_join(s.thread);
  s.thread = nullptr;
}

void release(int music) {
  auto it = slots.find(music);
  if (it == slots.end()) return;
  Slot& s = *it->second;
  stop(s);
  if (output_owner == &s) {
    sound_close();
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
  if (!sound_open(callback, s.get())) {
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
  s->position.store(0, std::memory_order_relaxed);
  s->filled.store(0, std::memory_order_relaxed);
  fill(*s);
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
