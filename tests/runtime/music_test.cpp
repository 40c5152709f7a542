// The music service through the headless sound output. Most tests step the streaming thread one
// poll at a time: the play position moves only when the test pulls audio, and the thread renders
// only when the test lets it wake. Every byte pulled is checked against libmodplug's own rendering
// of the same module under the card's settings. One test lets a device thread pull freely beside the
// streaming thread, others hold the streaming thread back while a device thread pulls on into
// silence; the ThreadSanitizer build (label "threads") checks what the two share.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "mod_file.h"
#include "runtime/memory.h"
#include "runtime/modplug_settings.h"
#include "runtime/music.h"
#include "runtime/platform/headless_platform.h"
#include "tests/runtime/log_capture.h"

namespace {

std::vector<std::uint8_t> card_module() {
  std::ifstream in(CARD_MODULE, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One pattern of 32 rows at speed 1 (20 ms a row), a looped square wave on channel 1 and a
// pattern break on the last row: the song runs off its order list after 0.64 s, and its row then
// holds at the row the break names.
std::vector<std::uint8_t> short_module(int break_to_row = 0) {
  compose::Module m;
  m.title = "short";
  compose::Sample s;
  s.name = "square";
  for (int i = 0; i < 64; ++i) s.data.push_back(static_cast<std::int8_t>(i < 32 ? 100 : -100));
  s.loop_start = 0;
  s.loop_length = 64;
  m.samples.push_back(s);
  compose::Pattern p{};
  p.rows[0][0] = {1, 24, 0xF, 0x01};
  p.rows[31][0] = {0, -1, 0xD, break_to_row};
  m.patterns.push_back(p);
  m.order = {0};
  return compose::mod_encode(m);
}

// libmodplug keeps its click-removal offsets in process-wide state, so the first frame after a load
// carries what the previous module left (measured: that frame alone differs). A fresh process
// starts the same each time; the Xvfb test compares the card from its very first frame.
constexpr int kFirstFrame = 4;

// What libmodplug renders from the module, read in halves as the service reads it, with the row
// after each half.
struct Reference {
  std::vector<std::uint8_t> pcm;
  std::vector<int> row_after_half;
};

Reference reference(const std::vector<std::uint8_t>& module, int halves) {
  Reference r;
  ModPlugModule m = modplug_load_as_card(module.data(), static_cast<int>(module.size()));
  EXPECT_TRUE(m);
  r.pcm.assign(static_cast<std::size_t>(halves) * music_half_bytes, 0);
  for (int h = 0; h < halves; ++h) {
    ModPlug_Read(m.get(), r.pcm.data() + static_cast<std::size_t>(h) * music_half_bytes, music_half_bytes);
    r.row_after_half.push_back(ModPlug_GetCurrentRow(m.get()));
  }
  return r;
}

bool silent(std::vector<std::uint8_t>::const_iterator from, std::vector<std::uint8_t>::const_iterator to) {
  return std::all_of(from, to, [](std::uint8_t b) { return b == 0; });
}

// Reads what a device heard as the halves of `music` in order, each whole, where a half may come
// late: silence from where the half was due up to the start of a later pull of `chunk` bytes,
// then the half. `silence` gets the silent bytes before each half; after the last half only
// silence may follow. The first frame of the first half is not compared (see kFirstFrame).
testing::AssertionResult heard_as_halves(const std::vector<std::uint8_t>& heard, const std::vector<std::uint8_t>& music,
                                         std::size_t chunk, std::vector<std::size_t>& silence) {
  constexpr auto half = static_cast<std::size_t>(music_half_bytes);
  std::size_t at = 0;  // where the next half is due
  for (std::size_t h = 0; h < music.size() / half; ++h) {
    const auto want = music.begin() + static_cast<long>(h * half);
    const auto skip = static_cast<long>(h == 0 ? kFirstFrame : 0);
    std::size_t start = at;
    while (!(start + half <= heard.size() && std::equal(want + skip, want + static_cast<long>(half),
                                                        heard.begin() + static_cast<long>(start) + skip))) {
      const std::size_t next_pull = (start / chunk + 1) * chunk;
      if (next_pull + half > heard.size()) {
        return testing::AssertionFailure() << "half " << h << " is not heard whole after byte " << at;
      }
      if (!silent(heard.begin() + static_cast<long>(start), heard.begin() + static_cast<long>(next_pull))) {
        return testing::AssertionFailure() << "bytes " << start << " to " << next_pull
                                           << " are neither silence nor half " << h << ", which was due at byte " << at;
      }
      start = next_pull;
    }
    silence.push_back(start - at);
    at = start + half;
  }
  if (!silent(heard.begin() + static_cast<long>(std::min(at, heard.size())), heard.end())) {
    return testing::AssertionFailure() << "sound after the last half, which ended at byte " << at;
  }
  return testing::AssertionSuccess();
}

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::install(&side);
    side.audio_init();
    music_init();
    memory_set_allocation_hook([this](const AllocationRequest& r) {
      if (std::string(r.service) == "music thread") ++thread_allocations;
      return true;
    });
  }
  void TearDown() override {
    memory_set_allocation_hook({});
    side.worker_stepping(false);
    music_release();
    platform::install(nullptr);
  }
  // Pulls `bytes` through the sound output, as the device would, and keeps them.
  void pull(int bytes) {
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(bytes));
    side.audio_pull(chunk.data(), bytes);
    heard.insert(heard.end(), chunk.begin(), chunk.end());
  }
  bool load(const std::vector<std::uint8_t>& module) {
    return music_load_memory(0, module.data(), static_cast<int>(module.size())) != 0;
  }
  // The music's requests for a thread so far: the memory service's question (asked first) and
  // the platform's start.
  int thread_requests() const {
    return thread_allocations + static_cast<int>(std::count(side.calls.begin(), side.calls.end(), "thread_start"));
  }
  // Waits until the device thread has pulled `bytes` more; the deadline only stops a hung run.
  bool device_pulls(long long bytes) {
    const long long until = side.audio_device_pulled() + bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (side.audio_device_pulled() < until) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  platform::HeadlessPlatform side;
  std::vector<std::uint8_t> heard;
  int thread_allocations = 0;
};

TEST_F(Music, PositionIsZeroForAnAbsentSlotAndBeforePlay) {
  EXPECT_EQ(music_position(0), 0);
  EXPECT_EQ(music_play(0), 0);
  const std::vector<std::uint8_t> module = card_module();
  ASSERT_TRUE(load(module));
  EXPECT_EQ(music_position(0), 0);
  EXPECT_EQ(music_position(1), 0);
  EXPECT_EQ(music_play(1), 0);
  EXPECT_EQ(thread_requests(), 0) << "a thread asked for an absent slot";
}

TEST_F(Music, NoSoundOutputLeavesTheSlotAbsent) {
  side.audio_possible = false;
  const std::vector<std::uint8_t> module = card_module();
  LogCapture log;
  EXPECT_FALSE(load(module));
  EXPECT_EQ(log.messages, std::vector<std::string>{"music: the audio device would not open"});
  EXPECT_EQ(music_play(0), 0);
  EXPECT_EQ(music_position(0), 0);
}

TEST_F(Music, DataLibmodplugRejectsLeavesTheSlotAbsent) {
  const std::vector<std::uint8_t> junk(3000, 0x5A);
  LogCapture log;
  EXPECT_FALSE(load(junk));
  EXPECT_EQ(log.messages, std::vector<std::string>{"music: libmodplug refused the module"});
  EXPECT_FALSE(music_load_memory(0, nullptr, 8514));
  EXPECT_EQ(music_play(0), 0);
}

TEST_F(Music, FillsTheHalfThePositionLeftAndPublishesTheRowAtEachFill) {
  const std::vector<std::uint8_t> module = card_module();
  const Reference ref = reference(module, 4);
  ASSERT_TRUE(load(module));
  side.worker_stepping(true);

  pull(8192);  // the device plays silence until the music starts
  EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](std::uint8_t b) { return b == 0; }));
  heard.clear();

  ASSERT_EQ(music_play(0), 1);
  ASSERT_TRUE(side.wait_worker_parked());
  EXPECT_EQ(music_position(0), ref.row_after_half[0]) << "after play: the row at the end of the first half";

  pull(16384);
  EXPECT_EQ(music_position(0), ref.row_after_half[0]) << "the row moves only at fills";
  ASSERT_TRUE(side.step_worker());  // position in the first half: the second half is filled
  EXPECT_EQ(music_position(0), ref.row_after_half[1]);

  ASSERT_TRUE(side.step_worker());     // still in the first half: nothing to fill
  pull(music_half_bytes - 16384 - 4);  // 4 bytes of the first half not yet taken
  ASSERT_TRUE(side.step_worker());
  EXPECT_EQ(music_position(0), ref.row_after_half[1]) << "filled the first half before the device left it";

  pull(4);  // every byte of the first half taken
  ASSERT_TRUE(side.step_worker());
  EXPECT_EQ(music_position(0), ref.row_after_half[2]);

  pull(music_half_bytes);  // the device wraps to the start
  ASSERT_TRUE(side.step_worker());
  EXPECT_EQ(music_position(0), ref.row_after_half[3]);
  pull(music_half_bytes);

  ASSERT_EQ(heard.size(), static_cast<std::size_t>(3 * music_half_bytes));
  const auto first_difference =
      std::mismatch(heard.begin() + kFirstFrame, heard.end(), ref.pcm.begin() + kFirstFrame).first - heard.begin();
  EXPECT_EQ(first_difference, static_cast<long>(heard.size())) << "the heard PCM differs from libmodplug's";
}

// Without threads (the web page) the pull streams: 10 s of the device's usual 4096-frame pulls
// give libmodplug's rendering with no gap and no repeat, and the row moves at each fill.
TEST_F(Music, WithoutThreadsThePullStreamsTheSameBytes) {
  side.threads = false;
  const std::vector<std::uint8_t> module = card_module();
  constexpr int ten_seconds = 44100 * 4 * 10;
  const Reference ref = reference(module, ten_seconds / music_half_bytes + 2);
  ASSERT_TRUE(load(module));
  ASSERT_EQ(music_play(0), 1);
  EXPECT_EQ(thread_requests(), 0) << "a thread asked for on a platform without threads";
  EXPECT_EQ(music_position(0), ref.row_after_half[0]);
  pull(16384);
  EXPECT_EQ(music_position(0), ref.row_after_half[1]) << "the first pull fills the second half";
  while (static_cast<int>(heard.size()) < ten_seconds) pull(16384);
  const auto first_difference =
      std::mismatch(heard.begin() + kFirstFrame, heard.begin() + ten_seconds, ref.pcm.begin() + kFirstFrame).first -
      heard.begin();
  EXPECT_EQ(first_difference, ten_seconds) << "the heard PCM differs from libmodplug's";
}

TEST_F(Music, ASongWithoutAJumpBackEndsInSilenceAndTheRowHolds) {
  const std::vector<std::uint8_t> module = short_module();
  ASSERT_TRUE(load(module));
  side.worker_stepping(true);
  ASSERT_EQ(music_play(0), 1);
  ASSERT_TRUE(side.wait_worker_parked());
  ASSERT_TRUE(side.step_worker());  // the second half: the song ends in it
  pull(music_half_bytes + 4);
  ASSERT_TRUE(side.step_worker());  // the first half again: silence
  const int held = music_position(0);
  pull(music_half_bytes - 4);
  ASSERT_TRUE(side.step_worker());  // the second half: silence
  pull(music_half_bytes + 4);
  ASSERT_TRUE(side.step_worker());  // the first half: silence
  EXPECT_EQ(music_position(0), held);

  const Reference ref = reference(module, 2);
  EXPECT_TRUE(std::equal(ref.pcm.begin() + kFirstFrame, ref.pcm.end(), heard.begin() + kFirstFrame)) << "the song";
  EXPECT_TRUE(std::any_of(heard.begin(), heard.begin() + music_half_bytes, [](std::uint8_t b) { return b != 0; }));
  EXPECT_TRUE(std::all_of(heard.begin() + music_buffer_bytes, heard.end(), [](std::uint8_t b) { return b == 0; }))
      << "after the end: silence";
}

TEST_F(Music, StopWaitsForTheStreamingThreadToEnd) {
  const std::vector<std::uint8_t> module = card_module();
  ASSERT_TRUE(load(module));
  side.worker_stepping(true);
  ASSERT_EQ(music_play(0), 1);
  ASSERT_TRUE(side.wait_worker_parked());  // the thread runs, asleep in its first poll
  ASSERT_NE(music_position(0), 0) << "the row must show the playing flag";

  // The stop runs on a thread of its own; the streaming thread stays parked until the stop has
  // cleared the playing flag (the row then reads 0), so a stop that does not wait for the thread
  // returns while it is still parked.
  bool parked_when_stopped = true;
  std::thread stopping([&] {
    music_stop(0);
    parked_when_stopped = side.wait_worker_parked(0);
  });
  while (music_position(0) != 0) std::this_thread::yield();
  side.worker_stepping(false);  // the thread wakes, sees the stop and ends
  stopping.join();
  EXPECT_FALSE(parked_when_stopped) << "the stop returned while the thread still sat in its poll";
  EXPECT_EQ(music_position(0), 0) << "a stopped slot reports row 0";
}

TEST_F(Music, AThreadThatCannotStartLeavesTheOutputSilentAndTheRowAtZero) {
  struct Case {
    const char* refusal;
    bool memory_refuses;
    bool platform_refuses;
    int platform_asked;  // the memory service is asked first: a refusal there reaches no platform
  };
  const Case cases[] = {{"no memory for the thread", true, false, 0}, {"the platform cannot start it", false, true, 1}};
  const std::vector<std::uint8_t> module = card_module();
  ASSERT_TRUE(load(module));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    side.calls.clear();
    heard.clear();
    side.thread_possible = !c.platform_refuses;
    memory_set_allocation_hook(
        [&](const AllocationRequest& r) { return !c.memory_refuses || std::string(r.service) != "music thread"; });
    EXPECT_EQ(music_play(0), 0);
    memory_set_allocation_hook({});
    side.thread_possible = true;
    EXPECT_EQ(std::count(side.calls.begin(), side.calls.end(), "thread_start"), c.platform_asked);
    pull(music_half_bytes);
    EXPECT_TRUE(silent(heard.begin(), heard.end())) << "the output plays the rendered half without a thread to go on";
    EXPECT_EQ(music_position(0), 0);
  }
}

// The thread is late: the device has played every filled byte before the next half is filled. It
// plays silence for the rest of its pull and for every pull until the half is there, then the
// music from the byte where it stopped; the row holds meanwhile.
TEST_F(Music, AHalfNotFilledInTimeIsSilenceAndTheMusicGoesOnWhereItStopped) {
  const std::vector<std::uint8_t> module = card_module();
  const Reference ref = reference(module, 3);
  ASSERT_TRUE(load(module));
  side.worker_stepping(true);
  ASSERT_EQ(music_play(0), 1);
  ASSERT_TRUE(side.wait_worker_parked());  // asleep before its first poll: only the first half is there

  constexpr int late_pull = 16384;
  constexpr int music_in_late_pull = 4000;
  pull(music_half_bytes - music_in_late_pull);
  pull(late_pull);  // the end of the first half, then silence
  pull(late_pull);  // silence
  EXPECT_EQ(music_position(0), ref.row_after_half[0]) << "the row moved without a fill";
  ASSERT_TRUE(side.step_worker());
  EXPECT_EQ(music_position(0), ref.row_after_half[1]);
  pull(music_half_bytes);  // the second half, whole
  pull(late_pull);         // silence again: the thread has not polled since
  ASSERT_TRUE(side.step_worker());
  EXPECT_EQ(music_position(0), ref.row_after_half[2]);
  pull(music_half_bytes);

  std::vector<std::uint8_t> want(ref.pcm.begin(), ref.pcm.begin() + music_half_bytes);
  want.insert(want.end(), 2 * late_pull - music_in_late_pull, 0);
  want.insert(want.end(), ref.pcm.begin() + music_half_bytes, ref.pcm.begin() + 2 * music_half_bytes);
  want.insert(want.end(), late_pull, 0);
  want.insert(want.end(), ref.pcm.begin() + 2 * music_half_bytes, ref.pcm.end());
  ASSERT_EQ(heard.size(), want.size());
  const auto first_difference =
      std::mismatch(heard.begin() + kFirstFrame, heard.end(), want.begin() + kFirstFrame).first - heard.begin();
  EXPECT_EQ(first_difference, static_cast<long>(heard.size())) << "the heard PCM differs from the music with its waits";
}

// The sound output pulls on a thread of its own, as SDL's does, while the streaming thread fills
// and the program starts the music again on the playing slot; ThreadSanitizer checks that every
// byte the device reads was handed over by the thread that wrote it, and that no pull still reads
// what music_play renders anew. The short song is over after the first fill, so the later fills
// write silence with memset, which ThreadSanitizer sees (libmodplug's own writes it does not).
TEST_F(Music, TheDeviceThreadReadsOnlyHalvesHandedOverToIt) {
  const std::vector<std::uint8_t> module = short_module(0x10);
  const Reference ref = reference(module, 1);
  ASSERT_TRUE(load(module));
  constexpr int chunk = 4096;
  side.audio_device_start(chunk);
  ASSERT_EQ(music_play(0), 1);
  ASSERT_TRUE(device_pulls(3LL * music_buffer_bytes));  // halves filled, then read by the device
  ASSERT_EQ(music_position(0), 10) << "the song is over and its row holds at the break's";

  // Again on the playing slot. The streaming thread sits parked while the device reads the whole
  // buffer, so nothing the thread does orders those reads before the new first half; it goes
  // once the stop has cleared the playing flag (the row then reads 0) and ends without a poll.
  side.worker_stepping(true);
  ASSERT_TRUE(side.wait_worker_parked());
  ASSERT_TRUE(device_pulls(music_buffer_bytes));
  std::thread let_go([&] {
    while (music_position(0) != 0) std::this_thread::yield();
    side.worker_stepping(false);
  });
  const int again = music_play(0);
  let_go.join();
  ASSERT_EQ(again, 1);
  ASSERT_TRUE(device_pulls(2LL * music_buffer_bytes));
  music_stop(0);
  const long long at_stop = side.audio_device_pulled();
  ASSERT_TRUE(device_pulls(4LL * chunk));
  const std::vector<std::uint8_t> heard_on_device = side.audio_device_stop();

  // The first half, rendered before the output started, is heard whole from a pull's start.
  bool first_half_heard = false;
  for (std::size_t at = 0; at + music_half_bytes <= heard_on_device.size() && !first_half_heard; at += chunk) {
    first_half_heard = std::equal(ref.pcm.begin() + kFirstFrame, ref.pcm.end(),
                                  heard_on_device.begin() + static_cast<long>(at) + kFirstFrame);
  }
  EXPECT_TRUE(first_half_heard);
  // A pull that ran while the stop came may still have music in it; every later one is silent.
  const auto after_stop = heard_on_device.begin() + static_cast<long>(at_stop) + chunk;
  EXPECT_TRUE(std::all_of(after_stop, heard_on_device.end(), [](std::uint8_t b) { return b == 0; }));
}

// The device thread ahead of the streaming thread: the thread sits parked while the device plays
// every half filled so far and pulls on into silence; then it fills one half, and so on. The
// device's pulls (SDL's 4096 frames) do not divide a half, so a pull ends one half in music and
// starts the wait in silence. ThreadSanitizer checks that the device reads only halves handed
// over to it, and that no fill writes a half the device has yet to read: libmodplug's own writes
// it does not see, so the song that ends has its later fills written with memset, which it does.
struct DeviceAheadCase {
  const char* name;
  std::vector<std::uint8_t> (*module)();
  friend void PrintTo(const DeviceAheadCase& c, std::ostream* out) { *out << c.name; }
};
const DeviceAheadCase device_ahead_cases[] = {
    {"TheCardsMusic", card_module},
    {"ASongThatEndsInItsSecondHalf", [] { return short_module(0x10); }},
};

class MusicDeviceAhead : public Music, public ::testing::WithParamInterface<DeviceAheadCase> {};

TEST_P(MusicDeviceAhead, TheDeviceWaitsInSilenceForEachLateHalfAndPlaysTheMusicWhole) {
  constexpr int halves = 6;
  const std::vector<std::uint8_t> module = GetParam().module();
  const Reference ref = reference(module, halves);
  ASSERT_TRUE(load(module));
  side.worker_stepping(true);
  constexpr int chunk = 16384;
  side.audio_device_start(chunk);
  ASSERT_EQ(music_play(0), 1);
  ASSERT_TRUE(side.wait_worker_parked());
  // A half and three pulls more: one pull may have begun before the half came, and the half
  // ends inside a pull, so at least one whole pull is silence.
  constexpr long long past_a_half = music_half_bytes + 3LL * chunk;
  for (int h = 1; h < halves; ++h) {
    ASSERT_TRUE(device_pulls(past_a_half));
    EXPECT_EQ(music_position(0), ref.row_after_half[static_cast<std::size_t>(h - 1)]) << "the row moved without a fill";
    ASSERT_TRUE(side.step_worker());
    EXPECT_EQ(music_position(0), ref.row_after_half[static_cast<std::size_t>(h)]);
  }
  ASSERT_TRUE(device_pulls(past_a_half));
  // The thread stays parked until the stop has cleared the playing flag (the row then reads 0),
  // so that it renders nothing more and ends.
  std::thread let_go([&] {
    while (music_position(0) != 0) std::this_thread::yield();
    side.worker_stepping(false);
  });
  music_stop(0);
  let_go.join();
  const std::vector<std::uint8_t> heard_on_device = side.audio_device_stop();

  std::vector<std::size_t> silence;
  ASSERT_TRUE(heard_as_halves(heard_on_device, ref.pcm, chunk, silence));
  for (int h = 1; h < halves; ++h) {
    const auto half = ref.pcm.begin() + static_cast<long>(h) * music_half_bytes;
    if (silent(half, half + music_half_bytes)) continue;  // silence and a late silent half look alike
    EXPECT_GT(silence[static_cast<std::size_t>(h)], 0u) << "half " << h << " played without waiting for its fill";
  }
}

INSTANTIATE_TEST_SUITE_P(Modules, MusicDeviceAhead, ::testing::ValuesIn(device_ahead_cases),
                         [](const ::testing::TestParamInfo<DeviceAheadCase>& info) { return info.param.name; });

}  // namespace
