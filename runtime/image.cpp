// Images: decoded with libpng from a span in memory and kept as 24-bit RGB, top row first.
// libpng reports errors by longjmp; each setjmp sits in a small function that holds no C++
// object, so the jump never skips a destructor. The reader hands out only bytes of the span.
#include "runtime/image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/services.h"

namespace {

std::map<int, std::shared_ptr<const Image>> images;

// Pictures larger than this on either side are refused before anything is allocated for them.
constexpr png_uint_32 max_side = 16384;
// Deflate makes at most 1032 bytes of one (a 258-byte match in two bits), so rows that would need
// more than that from the bytes given cannot be in them.
constexpr std::size_t deflate_max_ratio = 1032;

struct SpanReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t position;
};

void read_from_span(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<SpanReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->position) png_error(png, "read past the end of the data");
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  log_failure("png: error", text != nullptr ? text : "");
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp text) { log_failure("png: warning", text != nullptr ? text : ""); }

// The read and info structures, destroyed together.
struct PngReadHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngReadHandles() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~PngReadHandles() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReadHandles(const PngReadHandles&) = delete;
  PngReadHandles& operator=(const PngReadHandles&) = delete;
};

// Reads the header and asks for 8-bit RGB rows: palette and grey expanded, 16-bit samples cut to
// 8, alpha (also from a transparency chunk) dropped, interlacing undone. `stored_row_bytes` is a
// row's size as the file stores it, before its filter byte.
bool read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height,
                 png_size_t* stored_row_bytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  *stored_row_bytes = png_get_rowbytes(png, info);
  const int colour = png_get_color_type(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_channels(png, info) != 3 || png_get_bit_depth(png, info) != 8) return false;
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 3;
}

// Reads every row and the chunks after them, up to IEND.
bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool image_decode(std::span<const std::uint8_t> data, Image& out) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return false;
  PngReadHandles handles;
  if (handles.info == nullptr) return false;
  SpanReader reader{data.data(), data.size(), 0};
  png_set_read_fn(handles.png, &reader, read_from_span);
  png_set_user_limits(handles.png, max_side, max_side);

  png_uint_32 width = 0, height = 0;
  png_size_t stored_row_bytes = 0;
  if (!read_header(handles.png, handles.info, &width, &height, &stored_row_bytes)) return false;
  // The stored rows, each with its filter byte, must be able to come out of the bytes given.
  if ((stored_row_bytes + 1) * height > data.size() * deflate_max_ratio) {
    log_failure(
        "png: the declared rows cannot fit in the data",
        std::to_string(width) + " x " + std::to_string(height) + " in " + std::to_string(data.size()) + " bytes");
    return false;
  }
  Image image;
  std::vector<png_bytep> rows;
  try {
    memory_may_fail("image", -1, static_cast<std::size_t>(width) * height * 3);
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    rows.resize(height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgb.data() + static_cast<std::size_t>(y) * width * 3;
  if (!read_rows(handles.png, rows.data())) return false;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  out = std::move(image);
  return true;
}

int image_load_memory(int image, std::span<const std::uint8_t> data) {
  Image decoded;
  images.erase(image);
  if (!image_decode(data, decoded)) return 0;
  try {
    images[image] = std::make_shared<const Image>(std::move(decoded));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int image_copy_region(int source, int target, int x, int y, int width, int height) {
  const Image* from = image_find(source);
  if (from == nullptr) return 0;
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + width, from->width);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + height, from->height);
  if (right <= left || bottom <= top) return 0;
  if (left == 0 && top == 0 && right == from->width && bottom == from->height) {
    try {
      images[target] = image_share(source);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return 1;
  }

  Image copy;
  copy.width = static_cast<int>(right - left);
  copy.height = static_cast<int>(bottom - top);
  try {
    const std::size_t bytes = static_cast<std::size_t>(copy.width) * static_cast<std::size_t>(copy.height) * 3;
    memory_may_fail("image", target, bytes);
    copy.rgb.resize(bytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(copy.width) * 3;
  for (int row = 0; row < copy.height; ++row) {
    const std::size_t from_at = (static_cast<std::size_t>(top + row) * static_cast<std::size_t>(from->width) +
                                 static_cast<std::size_t>(left)) * 3;
    std::memcpy(copy.rgb.data() + static_cast<std::size_t>(row) * row_bytes, from->rgb.data() + from_at, row_bytes);
  }
  try {
    images[target] = std::make_shared<const Image>(std::move(copy));  // after the copy: `source` may be `target`
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void image_free(int image) { images.erase(image); }

const Image* image_find(int image) {
  auto it = images.find(image);
  return it == images.end() ? nullptr : it->second.get();
}

std::shared_ptr<const Image> image_share(int image) {
  auto it = images.find(image);
  return it == images.end() ? nullptr : it->second;
}

void image_release_all() {
  images.clear();
  service_released("images");
}
