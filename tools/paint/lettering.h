// Lettering: lines of text rendered with FreeType into coverage masks, plus the mask operations
// the banners use for outlines and shadows. Fonts come from fixed paths in fonts-urw-base35.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paint {

struct Mask {
  int width = 0, height = 0;
  std::vector<double> alpha;  // 0..1, row by row
  double at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return alpha[static_cast<std::size_t>(y) * width + x];
  }
};

// The path of a font file of the URW base 35 set, e.g. "Z003-MediumItalic.otf".
std::string urw_font_path(std::string_view file_name);

// Renders one line of UTF-8 text, unhinted with fractional pen positions, cropped to its ink.
Mask lettering_render(const std::string& font_path, int pixel_size, std::string_view text);

// The mask grown by radius pixels in every direction (a round pen), with a soft edge.
Mask mask_grow(const Mask& m, double radius);

}  // namespace paint
