// Packing sprites into shared texture pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/platform/atlas.h"

namespace {

struct Box {
  int page, x, y, w, h;
};

bool overlap(const Box& a, const Box& b, int border) {
  if (a.page != b.page) return false;
  return a.x - border < b.x + b.w + border && b.x - border < a.x + a.w + border &&
         a.y - border < b.y + b.h + border && b.y - border < a.y + a.h + border;
}

TEST(Atlas, TheCardsSpritesShareOnePageWithoutTouching) {
  platform::Atlas atlas(2048, 1);
  // Background, five tiles, two words, banner.
  const int sizes[][2] = {{800, 600}, {32, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32},
                          {256, 80},  {310, 80}, {550, 118}};
  std::vector<Box> boxes;
  for (const auto& s : sizes) {
    const auto at = atlas.place(s[0], s[1]);
    boxes.push_back({at.page, at.x, at.y, s[0], s[1]});
  }
  EXPECT_EQ(atlas.page_count(), 1);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    EXPECT_GE(a.x, 1);
    EXPECT_GE(a.y, 1);
    EXPECT_LE(a.x + a.w + 1, 2048);
    EXPECT_LE(a.y + a.h + 1, 2048);
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      SCOPED_TRACE(testing::Message() << "pictures " << i << " and " << j);
      // Borders may be shared, pictures may not come within one border of each other.
      EXPECT_FALSE(overlap(a, boxes[j], 0)) << "overlap";
      const bool apart_x = a.x + a.w + 1 <= boxes[j].x || boxes[j].x + boxes[j].w + 1 <= a.x;
      const bool apart_y = a.y + a.h + 1 <= boxes[j].y || boxes[j].y + boxes[j].h + 1 <= a.y;
      EXPECT_TRUE(apart_x || apart_y) << "no transparent border between them";
    }
  }
}

TEST(Atlas, FullPageOpensANewOneAndHugePicturesGetTheirOwn) {
  platform::Atlas atlas(64, 1);
  const auto a = atlas.place(40, 40);
  const auto b = atlas.place(40, 40);
  EXPECT_EQ(a.page, 0);
  EXPECT_EQ(b.page, 1);
  const auto huge = atlas.place(100, 30);
  EXPECT_EQ(huge.page, 2);
  EXPECT_EQ(atlas.extent(2).width, 102);  // its own size with the border
  EXPECT_EQ(atlas.extent(2).height, 32);
  const auto small = atlas.place(10, 10);
  EXPECT_NE(small.page, 2);  // nothing else goes on a picture's own page
}

TEST(Atlas, ReplacingPicturesAnyNumberOfTimesTakesNoMoreRoom) {
  platform::Atlas atlas(1024, 1);
  // The card's set, then the background and a word replaced again and again by pictures of
  // changing sizes, the way sprites are made again under the same number.
  const int sizes[][2] = {{800, 600}, {32, 32}, {32, 32}, {256, 80}, {310, 80}, {550, 118}};
  std::vector<Box> live;
  for (const auto& s : sizes) {
    const auto at = atlas.place(s[0], s[1]);
    live.push_back({at.page, at.x, at.y, s[0], s[1]});
  }
  const int pages = atlas.page_count();
  const int variants[][2] = {{800, 600}, {790, 590}, {640, 480}, {256, 80}, {200, 70}, {310, 80}, {300, 64}};
  for (int round = 0; round < 3000; ++round) {
    const std::size_t which = round % 2 == 0 ? 0 : 3;
    Box& b = live[which];
    atlas.release({b.page, b.x, b.y}, b.w);
    const auto& v = variants[(round * 5 + static_cast<int>(which)) % 7];
    const int w = which == 0 ? std::max(v[0], 600) : std::min(v[0], 310);
    const int h = which == 0 ? std::max(v[1], 450) : std::min(v[1], 80);
    const auto at = atlas.place(w, h);
    b = {at.page, at.x, at.y, w, h};
    for (std::size_t j = 0; j < live.size(); ++j) {
      if (j == which) continue;
      ASSERT_FALSE(overlap(b, live[j], 0)) << "round " << round << ": picture " << which << " over " << j;
    }
  }
  EXPECT_EQ(atlas.page_count(), pages);
}

TEST(Atlas, AFreedOwnPageServesTheNextLargePicture) {
  platform::Atlas atlas(64, 1);
  const auto huge = atlas.place(100, 30);
  atlas.release(huge, 100);
  EXPECT_FALSE(atlas.page_in_use(huge.page));
  const auto again = atlas.place(90, 90);
  EXPECT_EQ(again.page, huge.page);
  EXPECT_TRUE(atlas.page_in_use(huge.page));
  EXPECT_EQ(atlas.page_count(), 1);
  EXPECT_EQ(atlas.extent(again.page).width, 92);
  EXPECT_EQ(atlas.extent(again.page).height, 92);
}

// The extent is what the pictures reach with their borders; a sealed page takes later pictures
// only inside it, and one emptied takes pictures up to the page size again.
TEST(Atlas, ASealedPageTakesPicturesOnlyInsideWhatItHeld) {
  platform::Atlas atlas(1024, 1);
  // The card's pictures in the card's order: background, tiles, banner, words.
  const int sizes[][2] = {{800, 600}, {32, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32},
                          {550, 118}, {256, 80}, {310, 80}};
  std::vector<Box> boxes;
  for (const auto& s : sizes) {
    const auto at = atlas.place(s[0], s[1]);
    boxes.push_back({at.page, at.x, at.y, s[0], s[1]});
  }
  ASSERT_EQ(atlas.page_count(), 1);
  EXPECT_EQ(atlas.extent(0).width, 810);
  EXPECT_EQ(atlas.extent(0).height, 838);
  atlas.seal(0);
  struct Later {
    int w, h;
    bool on_the_page;
  };
  const Later later[] = {
      {200, 30, true},    // beside the tiles
      {200, 600, false},  // as tall as the background's shelf, wider than its room
      {40, 840, false},   // taller than the page
      {1000, 10, false},  // wider than the page
  };
  for (const Later& l : later) {
    SCOPED_TRACE(testing::Message() << l.w << " x " << l.h);
    const auto at = atlas.place(l.w, l.h);
    EXPECT_EQ(at.page == 0, l.on_the_page);
    if (at.page == 0) {
      EXPECT_LE(at.x + l.w + 1, 810);
      EXPECT_LE(at.y + l.h + 1, 838);
      for (const Box& b : boxes) EXPECT_FALSE(overlap({0, at.x, at.y, l.w, l.h}, b, 0));
      atlas.release(at, l.w);
    }
  }
  EXPECT_EQ(atlas.extent(0).width, 810);
  EXPECT_EQ(atlas.extent(0).height, 838);
  for (const Box& b : boxes) atlas.release({b.page, b.x, b.y}, b.w);
  EXPECT_FALSE(atlas.page_in_use(0));
  EXPECT_EQ(atlas.extent(0).width, 0);
  const auto big = atlas.place(1000, 900);
  EXPECT_EQ(big.page, 0) << "an emptied page is unsealed";
}

}  // namespace
