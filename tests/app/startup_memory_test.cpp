// Running out of memory at each start-up step in turn, on the headless platform with the card's
// own data (the window's icon, the thread that decodes the background's picture ahead, decode buffers, the picture,
// the unpacker, the music and its thread, the tiles, the banner, the words): the object whose
// allocation failed stays absent (a thread refused leaves its work to be done in its place),
// everything else is made, the frame loop skips what is missing, shutdown runs completely and the
// card ends with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/card.h"
#include "runtime/memory.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/sprite.h"

extern const CardData card_data;

namespace {

struct Seen {
  std::string service;
  int object;
};

// Every sprite number the card makes.
const std::vector<int> card_sprites = {0, 1, 2, 3, 4, sprite_odd_word, sprite_even_word, sprite_banner, sprite_background};

struct Outcome {
  int exit_code = -1;
  int frames = 0;
  std::vector<Seen> requests;      // every allocation asked for, in order
  std::set<int> sprites;           // the card's sprites present during the loop
  std::set<int> drawn;             // the textures drawn in the third picture
  bool background_buffer = false;  // the background's decode buffer
  std::vector<std::string> calls;  // the platform calls, shutdown's included
  bool music = false;              // the music loaded and opened the sound output
  bool icon = false;               // the window was given the card's icon
};

// The card with allocation number `refused` (0 is the first; -1 none, -2 every one) refused,
// Escape held from the second dispatch on, so that the loop ends in pass 3.
Outcome run_card(int refused) {
  Outcome out;
  auto side = std::make_unique<platform::HeadlessPlatform>();
  side->display_modes = {{1920, 1080, 24, 4, 60}};
  side->keep_from = side->keep_to = 2;
  side->on_call = [&out](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch" || s.dispatches != 2) return;
    s.keys[1] = 1;
    for (int n : card_sprites)
      if (sprite_find(n) != nullptr) out.sprites.insert(n);
    out.background_buffer = card_state().asset_buffer != nullptr;
  };
  platform::install(side.get());
  int count = 0;
  memory_set_allocation_hook([&](const AllocationRequest& r) {
    out.requests.push_back({r.service, r.object});
    const bool refuse = refused == -2 || count == refused;
    ++count;
    return !refuse;
  });
  out.exit_code = card_run(card_data);
  memory_set_allocation_hook({});
  platform::install(nullptr);
  out.frames = card_state().frame_counter;
  if (const auto* picture = side->presented_picture(2))
    for (const platform::Quad& q : picture->draws) out.drawn.insert(q.texture);
  out.calls = side->calls;
  out.music = std::find(out.calls.begin(), out.calls.end(), "audio_open") != out.calls.end();
  out.icon = !side->icon.rgba.empty();
  return out;
}

bool shut_down(const Outcome& r) {
  const auto& c = r.calls;
  return !c.empty() && c.back() == "window_destroy" &&
         std::find(c.begin(), c.end(), "cursor_show") != c.end() &&
         std::find(c.begin(), c.end(), "screen_end") != c.end();
}

// The number of the first allocation after the icon's pixels.
int first_image_after_icon(const Outcome& clean) {
  for (std::size_t k = 0; k < clean.requests.size(); ++k)
    if (clean.requests[k].service == std::string("icon")) return static_cast<int>(k) + 1;
  return 0;
}

TEST(StartupMemory, EachAllocationRefusedInTurnLeavesOnlyItsObjectAbsent) {
  const Outcome clean = run_card(-1);
  ASSERT_EQ(clean.exit_code, 0);
  ASSERT_EQ(clean.sprites, std::set<int>(card_sprites.begin(), card_sprites.end()));
  std::set<std::string> services;
  for (const Seen& s : clean.requests) services.insert(s.service);
  ASSERT_TRUE(clean.music);
  ASSERT_TRUE(clean.icon);
  for (const char* s : {"picture thread", "memory", "picture", "packer", "music", "music thread", "sprite", "texture",
                        "image", "font", "icon"})
    EXPECT_TRUE(services.count(s)) << s;

  for (int k = 0; k < static_cast<int>(clean.requests.size()); ++k) {
    const Seen& step = clean.requests[static_cast<std::size_t>(k)];
    SCOPED_TRACE(testing::Message() << "allocation " << k << ": " << step.service << " " << step.object);
    const Outcome r = run_card(k);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.frames, 3);
    EXPECT_TRUE(shut_down(r));
    // Start-up makes the same requests up to the refused one.
    ASSERT_GT(r.requests.size(), static_cast<std::size_t>(k));
    EXPECT_EQ(r.requests[static_cast<std::size_t>(k)].service, step.service);

    std::set<int> expected = clean.sprites;
    if (step.service == "sprite" || step.service == "texture") expected.erase(step.object);
    // The background's picture: its decoded pixels, or its sprite's. Without the thread that
    // decodes it ahead it is decoded in its place.
    if (step.service == "picture") expected.erase(sprite_background);
    // Without the background's decode buffer there is no picture; without either buffer no
    // module to unpack; without the unpacker's tables or the slot no music.
    const auto buffer = std::count_if(clean.requests.begin(), clean.requests.begin() + k,
                                      [](const Seen& s) { return s.service == "memory"; });
    if (step.service == "memory" && buffer == 0) expected.erase(sprite_background);
    const bool music_lost = step.service == "memory" || step.service == "packer" || step.service == "music";
    EXPECT_EQ(r.music, !music_lost);
    EXPECT_EQ(r.sprites, expected);
    // The icon's picture (the first image decoded) or its pixels refused: the system's icon stays.
    const bool icon_lost = step.service == "icon" || (step.service == "image" && k < first_image_after_icon(clean));
    EXPECT_EQ(r.icon, !icon_lost);
    // What is absent is not drawn; the rest is. Which word is drawn follows the music's row, which
    // the streaming thread moves on in its own time, so the words are left out.
    for (int n : card_sprites) {
      if (!clean.drawn.count(n) || n == sprite_odd_word || n == sprite_even_word) continue;
      EXPECT_EQ(r.drawn.count(n), expected.count(n)) << "sprite " << n;
    }
    // The memory blocks are the two decode buffers, the background's first.
    EXPECT_EQ(r.background_buffer, !(step.service == "memory" && buffer == 0));
    if (step.service == "memory") {
      EXPECT_LT(buffer, 2);
    }
  }
}

TEST(StartupMemory, WithNoMemoryAtAllTheCardRunsItsLoopOverBlackAndEndsWithZero) {
  const Outcome r = run_card(-2);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.frames, 3);
  EXPECT_TRUE(shut_down(r));
  EXPECT_TRUE(r.sprites.empty());
  EXPECT_TRUE(r.drawn.empty());
  EXPECT_FALSE(r.background_buffer);
  EXPECT_FALSE(r.music);
}

// A screen that opens only once the background's picture decoded ahead has let its memory go (the
// renderer's first try refused while the picture decodes): the card runs without its background.
TEST(StartupMemory, AScreenRefusedWhileThePictureDecodesAheadOpensOnceItGivesWay) {
  auto side = std::make_unique<platform::HeadlessPlatform>();
  side->display_modes = {{1920, 1080, 24, 4, 60}};
  side->screen_refusal = "the renderer could not be made";
  std::set<int> sprites;
  side->on_call = [&sprites](platform::HeadlessPlatform& s, const std::string& call) {
    if (call == "screen_begin" && std::count(s.calls.begin(), s.calls.end(), "screen_begin") == 2)
      s.screen_refusal.clear();
    if (call != "dispatch" || s.dispatches != 2) return;
    s.keys[1] = 1;
    for (int n : card_sprites)
      if (sprite_find(n) != nullptr) sprites.insert(n);
  };
  platform::install(side.get());
  testing::internal::CaptureStderr();
  const int exit_code = card_run(card_data);
  const std::string err = testing::internal::GetCapturedStderr();
  platform::install(nullptr);
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(err, "");
  const auto& c = side->calls;
  const auto thread = std::find(c.begin(), c.end(), "thread_start");
  ASSERT_NE(thread, c.end());
  EXPECT_LT(thread - c.begin(), std::find(c.begin(), c.end(), "screen_begin") - c.begin());
  EXPECT_EQ(std::count(c.begin(), c.end(), "screen_begin"), 2);
  EXPECT_EQ(card_state().frame_counter, 3);
  std::set<int> expected(card_sprites.begin(), card_sprites.end());
  expected.erase(sprite_background);
  EXPECT_EQ(sprites, expected);
}

}  // namespace
