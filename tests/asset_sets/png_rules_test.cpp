// The keyed PNG pictures (snowflake sheets, banners, icon): the exact file layout the card's loader
// takes, and the keying rules — exact black is transparent, so shapes sit on pure black and their
// edges must not darken towards it (that would show as a dark halo over the night picture).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "asset_file.h"
#include "assets/embed/asset_checks.h"

namespace {

struct Rgb8 {
  int r, g, b;
  bool transparent() const { return r == 0 && g == 0 && b == 0; }
  int brightness() const { return std::max({r, g, b}); }
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  Rgb8 at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  bool opaque(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && !at(x, y).transparent(); }
};

Image png_decode(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

struct KeyedPicture {
  const char* name;
  const char* file;
  int width, height;
};

const KeyedPicture kPictures[] = {
    {"flakes_a", "a/flakes.png", 160, 32}, {"flakes_b", "b/flakes.png", 160, 32},
    {"banner_a", "a/banner.png", 550, 118}, {"banner_b", "b/banner.png", 550, 118},
    {"icon", "common/icon.png", 32, 32},
};

void PrintTo(const KeyedPicture& p, std::ostream* os) { *os << p.file; }

class KeyedPng : public testing::TestWithParam<KeyedPicture> {};

TEST_P(KeyedPng, IsRgb8WithExactlyIhdrIdatIend) {
  const KeyedPicture& p = GetParam();
  const std::vector<std::uint8_t> bytes = asset_read(p.file);
  ASSERT_GE(bytes.size(), 8u + 25 + 12 + 12) << p.file;
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_TRUE(std::equal(std::begin(signature), std::end(signature), bytes.begin())) << p.file;

  const PngChunkList list = read_png_chunks(bytes);
  EXPECT_EQ(list.problem, "") << p.file;
  EXPECT_EQ(list.trailing, 0u) << p.file << ": bytes after the last chunk";
  std::vector<std::string> chunks;
  for (const PngChunk& c : list.chunks) chunks.push_back(c.type);
  EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << p.file;

  // IHDR: width, height, bit depth, colour type, compression, filter, interlace.
  EXPECT_EQ(be32(bytes, 16), static_cast<std::uint32_t>(p.width)) << p.file;
  EXPECT_EQ(be32(bytes, 20), static_cast<std::uint32_t>(p.height)) << p.file;
  EXPECT_EQ(bytes[24], 8) << p.file << ": bit depth";
  EXPECT_EQ(bytes[25], 2) << p.file << ": colour type";
  EXPECT_EQ(bytes[28], 0) << p.file << ": interlace";

  const Image image = png_decode(bytes);
  EXPECT_EQ(image.width, p.width) << p.file << " does not decode with libpng";
  EXPECT_EQ(image.height, p.height) << p.file;
}

TEST_P(KeyedPng, ShapeSitsOnExactBlackWithCornersClear) {
  const KeyedPicture& p = GetParam();
  const Image image = png_decode(asset_read(p.file));
  ASSERT_EQ(image.width, p.width) << p.file;
  long opaque = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) opaque += image.opaque(x, y);
  const long total = static_cast<long>(image.width) * image.height;
  EXPECT_GT(opaque, total / 10) << p.file << ": almost nothing drawn";
  EXPECT_LT(opaque, total) << p.file << ": no transparent pixels at all";
  for (auto [x, y] : {std::pair{0, 0}, {image.width - 1, 0}, {0, image.height - 1}, {image.width - 1, image.height - 1}})
    EXPECT_FALSE(image.opaque(x, y)) << p.file << ": corner (" << x << "," << y << ") is not transparent";
}

// An edge pixel (opaque, next to a transparent one) is compared with its interior neighbours (opaque
// pixels with no transparent neighbour). Anti-aliasing towards black makes the edge a fraction as
// bright as all of them; a shape's own dark colour has interior neighbours of that colour too.
TEST_P(KeyedPng, EdgesDoNotFadeTowardsBlack) {
  const KeyedPicture& p = GetParam();
  const Image image = png_decode(asset_read(p.file));
  ASSERT_EQ(image.width, p.width) << p.file;
  auto on_edge = [&](int x, int y) {
    return !image.opaque(x - 1, y) || !image.opaque(x + 1, y) || !image.opaque(x, y - 1) || !image.opaque(x, y + 1);
  };
  int edges = 0, compared = 0, dark = 0;
  std::string first;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (!image.opaque(x, y) || !on_edge(x, y)) continue;
      ++edges;
      int dimmest_interior = 256;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (image.opaque(x + dx, y + dy) && !on_edge(x + dx, y + dy))
            dimmest_interior = std::min(dimmest_interior, image.at(x + dx, y + dy).brightness());
      const Rgb8 edge = image.at(x, y);
      compared += dimmest_interior < 256;
      if (edge.brightness() < 24 || (dimmest_interior < 256 && edge.brightness() * 10 < dimmest_interior * 6)) {
        if (++dark == 1)
          first = "(" + std::to_string(x) + "," + std::to_string(y) + ") = " + std::to_string(edge.r) + "," +
                  std::to_string(edge.g) + "," + std::to_string(edge.b) + ", interior brightness " +
                  std::to_string(dimmest_interior);
      }
    }
  EXPECT_GT(compared, 0) << p.file;
  EXPECT_EQ(dark, 0) << p.file << ": " << dark << " of " << edges << " edge pixels darken towards black, first "
                     << first;
}

INSTANTIATE_TEST_SUITE_P(AssetSets, KeyedPng, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<KeyedPicture>& info) { return std::string(info.param.name); });

constexpr int kTile = 32, kTiles = 5;

class FlakeSheet : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    image = png_decode(asset_read(GetParam()));
    ASSERT_EQ(image.width, kTile * kTiles);
  }
  bool tile_opaque(int tile, int x, int y) const { return image.opaque(tile * kTile + x, y); }
  Image image;
};

// The card scales tiles with filtering and draws them down to a few pixels: each tile keeps a clear
// border so neighbours never bleed in, and is a bold shape rather than a wisp.
TEST_P(FlakeSheet, EachTileIsABoldShapeInsideAClearBorder) {
  for (int t = 0; t < kTiles; ++t) {
    SCOPED_TRACE(std::string(GetParam()) + " tile " + std::to_string(t));
    int opaque = 0, border = 0;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        opaque += tile_opaque(t, x, y);
        if (x == 0 || y == 0 || x == kTile - 1 || y == kTile - 1) border += tile_opaque(t, x, y);
      }
    EXPECT_EQ(border, 0);
    EXPECT_GE(opaque, kTile * kTile / 6);
    EXPECT_LE(opaque, kTile * kTile * 3 / 4);
  }
}

// Flakes are white, ice-blue or gold: light all the way to their edges, where a dark pixel would
// show as a grey rim once the flake is shrunk and rotated.
TEST_P(FlakeSheet, EveryFlakePixelIsLight) {
  int dark = 0;
  std::string first;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb8 c = image.at(x, y);
      if (c.transparent() || c.brightness() >= 160) continue;
      if (++dark == 1) first = "(" + std::to_string(x) + "," + std::to_string(y) + ") brightness " + std::to_string(c.brightness());
    }
  EXPECT_EQ(dark, 0) << GetParam() << ": first " << first;
}

// Snow crystals are six-fold: a flake matches its mirror images across both axes, and its
// 60-degree rotation (resampled to the pixel grid, so nearly).
TEST_P(FlakeSheet, EachTileHasSixFoldSymmetry) {
  for (int t = 0; t < kTiles; ++t) {
    SCOPED_TRACE(std::string(GetParam()) + " tile " + std::to_string(t));
    int opaque = 0, mirror_mismatch = 0, rotation_match = 0;
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x) {
        if (!tile_opaque(t, x, y)) continue;
        ++opaque;
        if (!tile_opaque(t, kTile - 1 - x, y) || !tile_opaque(t, x, kTile - 1 - y)) ++mirror_mismatch;
        const double cx = x + 0.5 - kTile / 2.0, cy = y + 0.5 - kTile / 2.0, a = std::acos(-1.0) / 3;
        const double rx = cx * std::cos(a) - cy * std::sin(a) + kTile / 2.0, ry = cx * std::sin(a) + cy * std::cos(a) + kTile / 2.0;
        bool near = false;  // within one pixel, to allow for the grid
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            near = near || tile_opaque(t, std::clamp(static_cast<int>(rx) + dx, 0, kTile - 1),
                                       std::clamp(static_cast<int>(ry) + dy, 0, kTile - 1));
        rotation_match += near;
      }
    EXPECT_LE(mirror_mismatch, opaque / 50) << "of " << opaque << " opaque pixels";
    EXPECT_GE(rotation_match, opaque * 95 / 100) << "of " << opaque << " opaque pixels";
  }
}

INSTANTIATE_TEST_SUITE_P(AssetSets, FlakeSheet, testing::Values("a/flakes.png", "b/flakes.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(1, info.param[0]);
                         });

// The two card variants must look different: compare the sets pixel by pixel.
TEST(AssetSetVariants, SetBDiffersVisiblyFromSetA) {
  for (const char* name : {"flakes.png", "banner.png"}) {
    SCOPED_TRACE(name);
    const Image a = png_decode(asset_read(std::string("a/") + name)), b = png_decode(asset_read(std::string("b/") + name));
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    long differ = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const Rgb8 pa = a.at(x, y), pb = b.at(x, y);
        differ += std::abs(pa.r - pb.r) + std::abs(pa.g - pb.g) + std::abs(pa.b - pb.b) > 96;
      }
    EXPECT_GT(differ, static_cast<long>(a.width) * a.height / 5);
  }
}

}  // namespace
