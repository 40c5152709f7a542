// Small PNG and picture-header fixtures written in memory by the tests (with libpng), so no
// binary files need to be committed and each fixture shows exactly the fault it is about.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PngFixture {
  int width = 1;
  int height = 1;
  int colour_type = 2;  // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bit_depth = 8;
  bool interlaced = false;
  bool text_chunk = false;  // adds a tEXt chunk before the image data
  bool split_idat = false;  // a tiny compression buffer, so the data spans several IDAT chunks
  // The colour of each pixel; grey types take the red value, palette types index a palette made
  // of the colours met (at most 256).
  std::function<Rgb(int x, int y)> colour = [](int, int) { return Rgb{}; };
  std::uint8_t alpha = 128;  // every pixel's alpha in types 4 and 6
};

std::vector<std::uint8_t> write_png(const PngFixture& fixture);

// Recomputes the CRC of every chunk, after a test has changed a chunk's bytes on purpose.
void png_fix_crcs(std::vector<std::uint8_t>& png);

// The start of a raw JPEG 2000 codestream: SOC and a SIZ marker for a picture of width x height
// with `components` 8-bit components, then EOC. The build step reads no further than SIZ.
std::vector<std::uint8_t> j2k_header(int width, int height, int components);
// A 24-bit BMP file of width x height, rows bottom first; all black unless `colour` is given.
std::vector<std::uint8_t> bmp_file(int width, int height, const std::function<Rgb(int x, int y)>& colour = {});
