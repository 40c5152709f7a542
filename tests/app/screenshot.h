// Reads a PNG screenshot (or picture) of the card as 8-bit RGB for the Xvfb checkers.
#pragma once

#include <png.h>

#include <vector>

struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> px;  // R, G, B
};

inline bool load(const char* path, Rgb& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path)) return false;
  img.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.px.resize(PNG_IMAGE_SIZE(img));
  return png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr) != 0;
}
