// The image service: PNG decoding from a span into 24-bit RGB, and copying regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/image.h"
#include "runtime/memory.h"
#include "tests/assets/png_fixture.h"

namespace {

class ImageTest : public ::testing::Test {
 protected:
  void TearDown() override { image_release_all(); }
};

Rgb at(const Image& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

Rgb colourful(int x, int y) {
  return {static_cast<std::uint8_t>(x * 20 + 1), static_cast<std::uint8_t>(y * 30 + 2), static_cast<std::uint8_t>(x * y + 3)};
}
Rgb grey(int x, int y) {
  const auto v = static_cast<std::uint8_t>(x * 25 + y * 3);
  return {v, v, v};
}
Rgb few_colours(int x, int y) { return {static_cast<std::uint8_t>((x + y) % 3 * 100), 7, static_cast<std::uint8_t>(x % 2 * 255)}; }

struct DecodeCase {
  const char* name;
  PngFixture png;
};

class PngDecoding : public ImageTest, public ::testing::WithParamInterface<DecodeCase> {};

// Whatever the PNG's colour type and depth, the image is 24-bit RGB with the file's colours
// (alpha dropped, grey and palette expanded, 16-bit samples v * 257 cut back to v).
TEST_P(PngDecoding, GivesThePixelsAsEightBitRgb) {
  const PngFixture& f = GetParam().png;
  const std::vector<std::uint8_t> file = write_png(f);
  ASSERT_EQ(image_load_memory(3, file), 1);
  const Image* image = image_find(3);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->width, f.width);
  ASSERT_EQ(image->height, f.height);
  ASSERT_EQ(image->rgb.size(), static_cast<std::size_t>(f.width * f.height * 3));
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
      ASSERT_EQ(at(*image, x, y), f.colour(x, y));
    }
}

INSTANTIATE_TEST_SUITE_P(, PngDecoding,
    ::testing::Values(DecodeCase{"rgb", {.width = 9, .height = 7, .colour = colourful}},
                      DecodeCase{"rgb_with_alpha", {.width = 9, .height = 7, .colour_type = 6, .colour = colourful, .alpha = 0}},
                      DecodeCase{"rgb_16_bit", {.width = 9, .height = 7, .bit_depth = 16, .colour = colourful}},
                      DecodeCase{"rgb_interlaced", {.width = 9, .height = 7, .interlaced = true, .colour = colourful}},
                      DecodeCase{"grey", {.width = 9, .height = 7, .colour_type = 0, .colour = grey}},
                      DecodeCase{"grey_with_alpha", {.width = 9, .height = 7, .colour_type = 4, .colour = grey}},
                      DecodeCase{"palette", {.width = 9, .height = 7, .colour_type = 3, .colour = few_colours}},
                      DecodeCase{"split_idat", {.width = 40, .height = 30, .split_idat = true, .colour = colourful}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a PNG short of its IEND fails, and reads nothing past the cut: each prefix is a
// heap block of exactly its size (the empty one a block of 0 bytes, which AddressSanitizer lets
// nothing read), so AddressSanitizer sees any read beyond it.
TEST_F(ImageTest, RefusesEveryTruncationWithoutReadingPastIt) {
  const std::vector<std::uint8_t> file = write_png({.width = 5, .height = 4, .colour = colourful});
  for (std::size_t n = 0; n < file.size(); ++n) {
    SCOPED_TRACE("first " + std::to_string(n) + " of " + std::to_string(file.size()) + " bytes");
    std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[n]);
    std::copy(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n), cut.get());
    EXPECT_EQ(image_load_memory(1, {cut.get(), n}), 0);
    EXPECT_EQ(image_find(1), nullptr);
  }
  EXPECT_EQ(image_load_memory(1, file), 1);
}

TEST_F(ImageTest, AFailedLoadEmptiesTheNumber) {
  ASSERT_EQ(image_load_memory(8, write_png({.width = 2, .height = 2})), 1);
  std::vector<std::uint8_t> damaged = write_png({.width = 2, .height = 2, .colour = colourful});
  damaged[20] ^= 0xFF;  // IHDR's height: its CRC fails
  EXPECT_EQ(image_load_memory(8, damaged), 0);
  EXPECT_EQ(image_find(8), nullptr);
}

TEST_F(ImageTest, RefusesAPictureTooLargeToAllocate) {
  // IHDR says 100000 x 100000: refused from the header alone, before anything is asked for its
  // pixels. Every request the image service makes goes through the allocation hook, which notes
  // the largest and refuses the large ones (so that a missing guard fails here, not in the
  // system's allocator); 1 MiB is far above what the reader needs for a 1 x 1 file.
  std::vector<std::uint8_t> file = write_png({.width = 1, .height = 1});
  file[16] = 0x00, file[17] = 0x01, file[18] = 0x86, file[19] = 0xA0;  // width 100000
  file[20] = 0x00, file[21] = 0x01, file[22] = 0x86, file[23] = 0xA0;  // height 100000
  png_fix_crcs(file);
  constexpr std::size_t limit = std::size_t{1} << 20;
  std::size_t largest = 0;
  memory_set_allocation_hook([&](const AllocationRequest& request) {
    largest = std::max(largest, request.bytes);
    return request.bytes <= limit;
  });
  const int loaded = image_load_memory(2, file);
  memory_set_allocation_hook(nullptr);
  EXPECT_EQ(loaded, 0);
  EXPECT_LE(largest, limit);
  EXPECT_EQ(image_find(2), nullptr);
}

struct CopyCase {
  const char* name;
  int x, y, width, height;
  int made_width, made_height;  // 0 x 0: nothing made
  int from_x, from_y;           // the source pixel that lands at the copy's top-left
};

class CopyRegion : public ImageTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyRegion, CopiesThePartInsideTheSource) {
  const CopyCase& c = GetParam();
  ASSERT_EQ(image_load_memory(1, write_png({.width = 10, .height = 6, .colour = colourful})), 1);
  const int made = image_copy_region(1, 2, c.x, c.y, c.width, c.height);
  const Image* copy = image_find(2);
  if (c.made_width == 0) {
    EXPECT_EQ(made, 0);
    EXPECT_EQ(copy, nullptr);
    return;
  }
  EXPECT_EQ(made, 1);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->width, c.made_width);
  ASSERT_EQ(copy->height, c.made_height);
  for (int y = 0; y < copy->height; ++y)
    for (int x = 0; x < copy->width; ++x) ASSERT_EQ(at(*copy, x, y), colourful(c.from_x + x, c.from_y + y));
}

INSTANTIATE_TEST_SUITE_P(, CopyRegion,
                         ::testing::Values(CopyCase{"inside", 2, 1, 4, 3, 4, 3, 2, 1},
                                           CopyCase{"whole", 0, 0, 10, 6, 10, 6, 0, 0},
                                           CopyCase{"past_the_right_and_bottom", 7, 4, 5, 5, 3, 2, 7, 4},
                                           CopyCase{"before_the_left_and_top", -3, -2, 5, 4, 2, 2, 0, 0},
                                           CopyCase{"around_the_source", -5, -5, 100, 100, 10, 6, 0, 0},
                                           CopyCase{"wholly_outside", 10, 0, 3, 3, 0, 0, 0, 0},
                                           CopyCase{"no_width", 1, 1, 0, 3, 0, 0, 0, 0},
                                           CopyCase{"negative_size", 5, 5, -2, -2, 0, 0, 0, 0},
                                           CopyCase{"far_coordinates", 2147483000, 2147483000, 2000, 2000, 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, CopyFromAnEmptyNumberMakesNothing) {
  ASSERT_EQ(image_load_memory(5, write_png({.width = 3, .height = 3})), 1);
  EXPECT_EQ(image_copy_region(4, 5, 0, 0, 1, 1), 0);
  ASSERT_NE(image_find(5), nullptr);
  EXPECT_EQ(image_find(5)->width, 3) << "the target is left as it was";
}

TEST_F(ImageTest, CopyOntoItsOwnNumberReplacesIt) {
  ASSERT_EQ(image_load_memory(5, write_png({.width = 10, .height = 6, .colour = colourful})), 1);
  ASSERT_EQ(image_copy_region(5, 5, 4, 2, 2, 2), 1);
  ASSERT_EQ(image_find(5)->width, 2);
  EXPECT_EQ(at(*image_find(5), 1, 1), colourful(5, 3));
}

// A copy of the whole image holds no second copy of the pixels, and stays when the source goes; a
// holder of a shared image keeps it after its number is given another one.
TEST_F(ImageTest, AWholeCopySharesThePixelsAndOutlivesItsSource) {
  ASSERT_EQ(image_load_memory(5, write_png({.width = 10, .height = 6, .colour = colourful})), 1);
  const std::shared_ptr<const Image> held = image_share(5);
  ASSERT_EQ(image_copy_region(5, 6, 0, 0, 10, 6), 1);
  EXPECT_EQ(image_find(6)->rgb.data(), image_find(5)->rgb.data());
  image_free(5);
  ASSERT_EQ(image_load_memory(6, write_png({.width = 2, .height = 2})), 1);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->width, 10);
  EXPECT_EQ(at(*held, 9, 5), colourful(9, 5));
  EXPECT_EQ(image_share(5), nullptr);
}

TEST_F(ImageTest, FreeEmptiesOnlyItsNumber) {
  ASSERT_EQ(image_load_memory(1, write_png({})), 1);
  ASSERT_EQ(image_load_memory(2, write_png({})), 1);
  image_free(1);
  image_free(77);  // holds nothing: ignored
  EXPECT_EQ(image_find(1), nullptr);
  EXPECT_NE(image_find(2), nullptr);
  image_release_all();
  EXPECT_EQ(image_find(2), nullptr);
}

}  // namespace
