// Running out of memory at each start-up step in turn on the real SDL side (under Xvfb), with
// card A's own data: sprite pixels, texture bookkeeping and new texture pages. The object whose
// allocation failed stays absent, the others are made (a page refused once is made for the next
// picture), three passes of the loop run and shutdown leaves no window.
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
  bool page_seen = false;
  for (const auto& [service, object] : clean.requests) page_seen |= service == "texture page";
  EXPECT_TRUE(page_seen);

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
    // A refused page fails the picture that asked for it: the sprite whose pixels were asked for
    // last before the page.
    if (service == "texture page") {
      for (int j = k - 1; j >= 0; --j) {
        if (clean.requests[static_cast<std::size_t>(j)].first == "sprite") {
          expected.erase(clean.requests[static_cast<std::size_t>(j)].second);
          break;
        }
      }
    }
    EXPECT_EQ(r.sprites, expected);
  }
}

}  // namespace
