// Images: 24-bit pictures (R, G, B bytes, top row first) addressed by number. An image never
// changes once made: a number is given a new image or emptied, so one image can be shared.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

// Decodes the PNG file at the start of `data` into `out` without touching the image table;
// reads nothing outside `data`. False on any damage.
bool image_decode(std::span<const std::uint8_t> data, Image& out);
// Decodes the PNG file at the start of `data` into image `image`. Non-zero on success; on failure
// the number holds no image.
int image_load_memory(int image, std::span<const std::uint8_t> data);
// Makes `target` a width x height copy of the rectangle of `source` at (x, y). Non-zero on success.
// A rectangle reaching outside `source` is cut to the part inside it, and the copy has that
// part's size; nothing is made (0) when no part is inside or `source` holds no image. A copy of
// the whole image shares the source's pixels.
int image_copy_region(int source, int target, int x, int y, int width, int height);
// Releases image `image`; an empty number is ignored.
void image_free(int image);
// The image under `image`, or null.
const Image* image_find(int image);
// The image under `image`, held for as long as the caller keeps it (also after the number is
// emptied or given another image); null when the number is empty.
std::shared_ptr<const Image> image_share(int image);
// Releases every image.
void image_release_all();
