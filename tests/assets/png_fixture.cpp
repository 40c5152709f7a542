// Writes the fixtures with libpng's own writer into a vector.
#include "tests/assets/png_fixture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Called by libpng for each run of bytes it emits, so the file grows in call order. The io pointer
// is the vector that write_png registered with png_set_write_fn.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Has to exist although a vector needs no flushing: given a null flush function, libpng falls back
// to one that treats the io pointer as a FILE*.
void flush(png_structp) {}

// Most significant byte first, the order JPEG 2000 uses: v = 47 in 2 bytes gives 00 2F. Bits above
// the requested bytes are dropped silently.
void put_big(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Least significant byte first, the order BMP uses: v = 54 in 4 bytes gives 36 00 00 00.
void put_little(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// Header, palette and text are all set on `info` before png_write_info, which puts them ahead of
// the image data. For palette pictures `f.colour` is called twice per pixel, so it must give the
// same answer both times.
std::vector<std::uint8_t> write_png(const PngFixture& f) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the fixture");
  }
  png_set_write_fn(png, &out, append, flush);
  // One IDAT unless split: a buffer that holds the whole compressed picture (deflate adds at most
  // a few bytes for every 16 KB it cannot pack), where libpng would cut a chunk every 8 KB.
  const std::size_t raw = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 8 + 1024;
  // For 64 x 64, raw is 33792 and the buffer 33889 bytes; small pictures get the 8192 minimum.
  // With split_idat, a picture that compresses to fewer than 64 bytes still has a single IDAT.
  png_set_compression_buffer_size(png, f.split_idat ? 64 : std::max<std::size_t>(8192, raw + raw / 1000 + 64));
  png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height), f.bit_depth,
               f.colour_type, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);

  std::vector<Rgb> palette;
  if (f.colour_type == PNG_COLOR_TYPE_PALETTE) {
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const Rgb c = f.colour(x, y);
        // Colours keep the order in which they are first met, row by row: red, blue, red gives the
        // palette red, blue and the indices 0, 1, 0.
        if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
      }
    std::vector<png_color> entries;
    for (const Rgb& c : palette) entries.push_back({c.r, c.g, c.b});
    png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
  }
  if (f.text_chunk) {
    png_text text{};
    // Uncompressed text is what makes libpng write tEXt rather than zTXt.
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("made by the tests");
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);

  const int sample_bytes = f.bit_depth == 16 ? 2 : 1;
  std::vector<std::vector<std::uint8_t>> rows(static_cast<std::size_t>(f.height));
  for (int y = 0; y < f.height; ++y) {
    std::vector<std::uint8_t>& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < f.width; ++x) {
      const Rgb c = f.colour(x, y);
      std::vector<std::uint8_t> s;
      if (f.colour_type == 3) {
        // The index is the colour's position in the palette collected above.
        s = {static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), c) - palette.begin())};
      } else if (f.colour_type == 0 || f.colour_type == 4) {
        s = {c.r};
      } else {
        s = {c.r, c.g, c.b};
      }
      if (f.colour_type == 4 || f.colour_type == 6) s.push_back(f.alpha);
      for (std::uint8_t v : s)
        for (int i = 0; i < sample_bytes; ++i) row.push_back(v);  // 16-bit: v * 257
    }
  }
  std::vector<png_bytep> row_pointers;
  // Pointers are taken only once every row is complete, since a growing row may move its bytes.
  // `rows` must then stay unchanged until the image is written.
  for (auto& row : rows) row_pointers.push_back(row.data());
  png_set_interlace_handling(png);  // writes the rows once per Adam7 pass when interlaced
  png_write_image(png, row_pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void png_fix_crcs(std::vector<std::uint8_t>& png) {
  // The chunks start after the 8-byte PNG signature.
  std::size_t at = 8;
  // Twelve bytes is the smallest chunk: length, type and CRC of 4 bytes each, with no data.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
                                 (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
    // The loop condition keeps this subtraction from wrapping. A length that runs past the end
    // stops the walk, leaving that chunk and whatever follows as they were.
    if (length > png.size() - at - 12) return;
    // The CRC covers type and data but not the length field. For an IHDR of 13 data bytes at
    // offset 8, it spans 17 bytes from offset 12 and is stored at 29; the next chunk starts at 33.
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i) png[at + 8 + length + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

std::vector<std::uint8_t> j2k_header(int width, int height, int components) {
  std::vector<std::uint8_t> out = {0xFF, 0x4F, 0xFF, 0x51};
  // The segment length counts itself but not the marker: 38 fixed bytes plus 3 per component, so
  // 47 for three components.
  put_big(out, 38 + 3 * static_cast<std::uint32_t>(components), 2);  // Lsiz
  put_big(out, 0, 2);                                                 // Rsiz
  put_big(out, static_cast<std::uint32_t>(width), 4);                 // Xsiz
  put_big(out, static_cast<std::uint32_t>(height), 4);                // Ysiz
  put_big(out, 0, 4);                                                 // XOsiz
  put_big(out, 0, 4);                                                 // YOsiz
  // A tile as large as the picture, with all offsets zero, makes the whole picture one tile.
  put_big(out, static_cast<std::uint32_t>(width), 4);                 // XTsiz
  put_big(out, static_cast<std::uint32_t>(height), 4);                // YTsiz
  put_big(out, 0, 4);                                                 // XTOsiz
  put_big(out, 0, 4);                                                 // YTOsiz
  put_big(out, static_cast<std::uint32_t>(components), 2);            // Csiz
  // The first byte holds the bit depth minus one.
  for (int c = 0; c < components; ++c) out.insert(out.end(), {0x07, 0x01, 0x01});  // 8 bits, no subsampling
  out.insert(out.end(), {0xFF, 0xD9});                                              // EOC
  return out;
}

std::vector<std::uint8_t> bmp_file(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
  const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> out = {'B', 'M'};
  put_little(out, 54 + pixels, 4);  // file size
  put_little(out, 0, 4);            // two reserved words
  put_little(out, 54, 4);           // pixel offset
  put_little(out, 40, 4);           // info header size
  put_little(out, static_cast<std::uint32_t>(width), 4);
  // A positive height is what declares the rows as stored bottom first.
  put_little(out, static_cast<std::uint32_t>(height), 4);
  put_little(out, 1, 2);   // planes
  put_little(out, 24, 2);  // bits per pixel
  put_little(out, 0, 4);   // no compression
  put_little(out, pixels, 4);
  put_little(out, 2835, 4);
  put_little(out, 2835, 4);
  put_little(out, 0, 4);
  put_little(out, 0, 4);
  const std::size_t start = out.size();
  // Zero filling makes the picture black by default and also sets the padding bytes, which the
  // loop below never writes.
  out.resize(out.size() + pixels, 0);
  if (colour) {
    for (int y = 0; y < height; ++y) {
      // Row y = 0 lands in the last stored line: with height 3, it starts 2 * row bytes after
      // `start`.
      std::uint8_t* line = out.data() + start + static_cast<std::size_t>(height - 1 - y) * row;
      for (int x = 0; x < width; ++x) {
        const Rgb c = colour(x, y);
        // BMP stores each pixel as blue, green, red.
        line[x * 3] = c.b;
        line[x * 3 + 1] = c.g;
        line[x * 3 + 2] = c.r;
      }
    }
  }
  return out;
}
