// The background: a raw JPEG 2000 codestream small enough for the card's loader, which OpenJPEG
// decodes from memory to an 800 x 600 picture of three 8-bit components.
#include <gtest/gtest.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "asset_file.h"
#include "j2k_decode.h"

namespace {

constexpr std::size_t kMaxBytes = 19'998;

TEST(Background, IsARawCodestreamWithinTheLoaderLimit) {
  const std::vector<std::uint8_t> bytes = asset_read("common/background.j2k");
  EXPECT_LE(bytes.size(), kMaxBytes);
  ASSERT_GE(bytes.size(), 4u);
  // SOC then SIZ: a bare codestream, not a JP2 box file.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<std::uint8_t>{0xFF, 0x4F, 0xFF, 0x51}));
}

TEST(Background, DecodesTo800x600WithThree8BitComponents) {
  const DecodedImage image = j2k_decode(asset_read("common/background.j2k"));
  ASSERT_NE(image, nullptr) << "OpenJPEG cannot decode the background";
  EXPECT_EQ(image->x1 - image->x0, 800u);
  EXPECT_EQ(image->y1 - image->y0, 600u);
  ASSERT_EQ(image->numcomps, 3u);
  for (OPJ_UINT32 k = 0; k < 3; ++k) {
    SCOPED_TRACE("component " + std::to_string(k));
    const opj_image_comp_t& c = image->comps[k];
    EXPECT_EQ(c.w, 800u);
    EXPECT_EQ(c.h, 600u);
    EXPECT_EQ(c.prec, 8u);
    EXPECT_EQ(c.sgnd, 0u);
    EXPECT_EQ(c.dx, 1u);
    EXPECT_EQ(c.dy, 1u);
  }
}

// The night sky above, moonlit snow below: the top rows decode much darker than the bottom rows.
TEST(Background, NightSkyIsDarkerThanTheSnow) {
  const DecodedImage image = j2k_decode(asset_read("common/background.j2k"));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->numcomps, 3u);
  auto band_mean = [&](OPJ_UINT32 y0, OPJ_UINT32 y1) {
    double sum = 0;
    for (OPJ_UINT32 k = 0; k < 3; ++k)
      for (OPJ_UINT32 y = y0; y < y1; ++y)
        for (OPJ_UINT32 x = 0; x < image->comps[k].w; ++x) sum += image->comps[k].data[y * image->comps[k].w + x];
    return sum / (3.0 * (y1 - y0) * image->comps[0].w);
  };
  const double sky = band_mean(0, 60), snow = band_mean(540, 600);
  EXPECT_LT(sky * 3, snow) << "sky mean " << sky << ", snow mean " << snow;
}

}  // namespace
