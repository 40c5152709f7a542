// Packing sprites into shared texture pages.
#include <gtest/gtest.h>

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
  EXPECT_GE(atlas.page_size_of(2), 102);
  const auto small = atlas.place(10, 10);
  EXPECT_NE(small.page, 2);  // nothing else goes on a picture's own page
}

}  // namespace
