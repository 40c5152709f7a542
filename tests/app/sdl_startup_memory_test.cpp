// Running out of memory at each start-up step in turn on the real SDL side (under Xvfb), with
// card A's own data: sprite pixels, texture bookkeeping and new texture pages (on the renderer's
// way of drawing; the compositor's pictures are its own copies). The object whose
// allocation failed stays absent, the others are made (a page refused at its first draw is made at
// the next, with every picture waiting for it), three passes of the loop run and shutdown leaves
// no window.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/card.h"
#include "runtime/memory.h"
#include "runtime/platform/sdl_platform.h"
#include "runtime/sprite.h"

extern const CardData card_data;

namespace {

const std::vector<int> card_sprites = {0, 1, 2, 3, 4, sprite_odd_word, sprite_even_word, sprite_banner, sprite_background};

struct Outcome {
  bool started = false;
  std::vector<std::pair<std::string, int>> requests;
  std::set<int> sprites;
  std::set<int> on_pages;  // the sprites whose texture page exists after the passes
  bool composing = false;  // the compositor drew the screen
};

Outcome run_card(platform::SdlPlatform& side, int refused) {
  Outcome out;
  platform::install(&side);
  int count = 0;
  memory_set_allocation_hook([&](const AllocationRequest& r) {
    out.requests.emplace_back(r.service, r.object);
    return count++ != refused;
  });
  out.started = card_start(card_data);
  if (out.started) {
    for (int n : card_sprites)
      if (sprite_find(n) != nullptr) out.sprites.insert(n);
    for (int pass = 0; pass < 3; ++pass) card_frame_pass();
    out.composing = side.composing();
    for (int n : out.sprites) {
      int width = 0, height = 0;
      side.page_size(n, width, height);
      if (width > 0 && height > 0) out.on_pages.insert(n);
    }
    card_shutdown();
  }
  memory_set_allocation_hook({});
  platform::install(nullptr);
  return out;
}

TEST(SdlStartupMemory, EachAllocationRefusedInTurnLeavesOnlyItsObjectAbsent) {
  platform::SdlPlatform side;
  const Outcome clean = run_card(side, -1);
  ASSERT_TRUE(clean.started);
  ASSERT_EQ(clean.sprites.size(), card_sprites.size());
  EXPECT_EQ(clean.on_pages, clean.sprites);
  bool page_seen = false;
  for (const auto& [service, object] : clean.requests) page_seen |= service == "texture page";
  // The compositor keeps each picture whole, in the memory of its own that holds the sprites.
  EXPECT_EQ(page_seen, !clean.composing);

  // The first memory block is the background's decode buffer.
  int first_memory = 0;
  while (clean.requests[static_cast<std::size_t>(first_memory)].first != "memory") ++first_memory;

  for (int k = 0; k < static_cast<int>(clean.requests.size()); ++k) {
    const auto& [service, object] = clean.requests[static_cast<std::size_t>(k)];
    SCOPED_TRACE(testing::Message() << "allocation " << k << ": " << service << " " << object);
    const Outcome r = run_card(side, k);
    ASSERT_TRUE(r.started);
    std::set<int> expected = clean.sprites;
    if (service == "sprite") expected.erase(object);
    if (service == "picture" || (service == "memory" && k == first_memory)) expected.erase(sprite_background);
    // A refused page loses no picture: it is made at the next draw.
    EXPECT_EQ(r.sprites, expected);
    EXPECT_EQ(r.on_pages, r.sprites);
  }
}

}  // namespace
