// Each committed asset is what its tool makes: the tools run once into a fresh folder and every
// file must hold what the committed one holds. The modules are the composer's own bytes and must
// match byte for byte; the pictures go through libpng's and OpenJPEG's encoders, whose bytes may
// change with a library version, so they are compared decoded: the PNG pictures pixel for pixel,
// the lossy JPEG 2000 background to within 40 dB PSNR, room for another encoder version's rate
// and rounding, not for another picture. On a mismatch, rerun
// `cmake --build <build> --target regenerate_assets` and commit the result with the tool change.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "asset_file.h"
#include "j2k_decode.h"

namespace {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// A PNG file decoded to 8-bit RGBA by libpng; empty when it cannot be read.
Pixels png_pixels(const std::vector<std::uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels out;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(rgba);
  return out;
}

// The peak signal-to-noise ratio between two decoded pictures of the same size, in dB; infinite
// when they are equal.
double psnr(const opj_image_t& a, const opj_image_t& b) {
  double squares = 0;
  std::size_t samples = 0;
  for (OPJ_UINT32 k = 0; k < a.numcomps; ++k) {
    const std::size_t n = static_cast<std::size_t>(a.comps[k].w) * a.comps[k].h;
    for (std::size_t i = 0; i < n; ++i) {
      const double d = a.comps[k].data[i] - b.comps[k].data[i];
      squares += d * d;
    }
    samples += n;
  }
  if (squares == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / squares);
}

void expect_same_bytes(const std::vector<std::uint8_t>& made, const std::vector<std::uint8_t>& committed) {
  EXPECT_EQ(made.size(), committed.size());
  const std::size_t common = std::min(made.size(), committed.size());
  const auto at =
      std::mismatch(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(common), committed.begin()).first;
  EXPECT_EQ(at - made.begin(), static_cast<std::ptrdiff_t>(common)) << "first differing byte";
}

void expect_same_png_pixels(const std::vector<std::uint8_t>& made, const std::vector<std::uint8_t>& committed) {
  const Pixels m = png_pixels(made), c = png_pixels(committed);
  ASSERT_FALSE(m.rgba.empty()) << "the made file does not decode";
  ASSERT_FALSE(c.rgba.empty()) << "the committed file does not decode";
  ASSERT_EQ(m.width, c.width);
  ASSERT_EQ(m.height, c.height);
  const auto at = std::mismatch(m.rgba.begin(), m.rgba.end(), c.rgba.begin()).first - m.rgba.begin();
  EXPECT_EQ(at, static_cast<std::ptrdiff_t>(m.rgba.size()))
      << "first differing pixel (" << at / 4 % m.width << ", " << at / 4 / m.width << ")";
}

void expect_close_j2k_pixels(const std::vector<std::uint8_t>& made, const std::vector<std::uint8_t>& committed) {
  const DecodedImage m = j2k_decode(made), c = j2k_decode(committed);
  ASSERT_NE(m, nullptr) << "the made file does not decode";
  ASSERT_NE(c, nullptr) << "the committed file does not decode";
  ASSERT_EQ(m->numcomps, c->numcomps);
  for (OPJ_UINT32 k = 0; k < m->numcomps; ++k) {
    ASSERT_EQ(m->comps[k].w, c->comps[k].w);
    ASSERT_EQ(m->comps[k].h, c->comps[k].h);
    ASSERT_EQ(m->comps[k].prec, c->comps[k].prec);
  }
  EXPECT_GE(psnr(*m, *c), 40.0);
}

TEST(Regenerated, EveryToolOutputHoldsWhatTheCommittedFileHolds) {
  std::string pattern = (std::filesystem::temp_directory_path() / "snowcard_assets_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  for (const char* tool : {PAINT_TOOL, COMPOSE_TOOL}) {
    const std::string command = std::string("\"") + tool + "\" \"" + folder.string() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  for (const std::string file : {"common/background.j2k", "common/music.mod", "common/icon.png", "a/flakes.png",
                                 "a/banner.png", "b/flakes.png", "b/banner.png", "tunes/silent_night.mod",
                                 "tunes/deck_the_halls.mod", "tunes/o_christmas_tree.mod", "tunes/we_wish_you.mod",
                                 "tunes/auld_lang_syne.mod"}) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> made = file_read(folder / file), committed = asset_read(file);
    ASSERT_FALSE(made.empty()) << "not made";
    if (file.ends_with(".png")) {
      expect_same_png_pixels(made, committed);
    } else if (file.ends_with(".j2k")) {
      expect_close_j2k_pixels(made, committed);
    } else {
      expect_same_bytes(made, committed);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
