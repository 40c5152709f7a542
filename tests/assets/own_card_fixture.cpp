// Fixture writers for a card folder of one's own. The XM layout is FastTracker 2's: a 60-byte
// head whose last field, the header size (276), counts from itself over the song settings and the
// 256-entry order table; unpacked patterns (5 bytes per note); instruments of 263 bytes with one
// 40-byte sample header, and delta-coded 8-bit sample data.
#include "tests/assets/own_card_fixture.h"

#include <jpeglib.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tools/compose/mod_file.h"

namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

}  // namespace

std::vector<std::uint8_t> write_jpeg(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      row[static_cast<std::size_t>(x) * 3] = c.r;
      row[static_cast<std::size_t>(x) * 3 + 1] = c.g;
      row[static_cast<std::size_t>(x) * 3 + 2] = c.b;
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

Rgb photo_colour(double u, double v) {
  const double wave = std::sin(2 * std::numbers::pi * (u + v));
  return {static_cast<std::uint8_t>(std::lround(30 + 200 * u)), static_cast<std::uint8_t>(std::lround(20 + 210 * v)),
          static_cast<std::uint8_t>(std::lround(128 + 90 * wave))};
}

std::function<Rgb(int x, int y)> photo(int width, int height) {
  return [width, height](int x, int y) { return photo_colour((x + 0.5) / width, (y + 0.5) / height); };
}

std::vector<std::uint8_t> tiny_mod(bool silent) {
  compose::Module m;
  m.title = "snowcard tiny";
  compose::Sample square;
  square.name = "square";
  for (int i = 0; i < 64; ++i) square.data.push_back(static_cast<std::int8_t>(i < 32 ? 60 : -60));
  square.loop_start = 0;
  square.loop_length = 64;
  m.samples.push_back(square);
  compose::Pattern p;
  if (!silent) {
    for (int row = 0; row < compose::kRows; row += 8) p.rows[static_cast<std::size_t>(row)][0] = {1, 12 + row / 8, 0, 0};
  }
  m.patterns.push_back(p);
  m.order = {0};
  return compose::mod_encode(m);
}

std::vector<std::uint8_t> tiny_xm() {
  constexpr int channels = 2, rows = 32;
  std::vector<std::uint8_t> out;
  put_text(out, "Extended Module: ", 17);
  put_text(out, "snowcard tiny xm", 20);
  out.push_back(0x1A);
  put_text(out, "snowcard tests", 20);
  put_le(out, 0x0104, 2);
  put_le(out, 276, 4);
  put_le(out, 1, 2);    // song length
  put_le(out, 0, 2);    // restart position
  put_le(out, channels, 2);
  put_le(out, 1, 2);    // patterns
  put_le(out, 1, 2);    // instruments
  put_le(out, 1, 2);    // linear frequencies
  put_le(out, 6, 2);    // ticks per row
  put_le(out, 125, 2);  // beats per minute
  put_text(out, "", 256);  // order table: pattern 0

  put_le(out, 9, 4);  // pattern header size
  out.push_back(0);   // packing
  put_le(out, rows, 2);
  put_le(out, rows * channels * 5, 2);
  for (int row = 0; row < rows; ++row) {
    for (int ch = 0; ch < channels; ++ch) {
      const bool strike = ch == 0 && row % 4 == 0;
      out.push_back(strike ? static_cast<std::uint8_t>(49 + (row / 4) % 5) : 0);  // 49 is C-4
      out.push_back(strike ? 1 : 0);
      out.push_back(0);
      out.push_back(0);
      out.push_back(0);
    }
  }

  const std::size_t instrument = out.size();
  put_le(out, 263, 4);
  put_text(out, "saw", 22);
  out.push_back(0);
  put_le(out, 1, 2);   // samples
  put_le(out, 40, 4);  // sample header size
  out.resize(instrument + 263, 0);  // key map, envelopes, vibrato, fade-out: all 0

  constexpr int length = 64;
  put_le(out, length, 4);
  put_le(out, 0, 4);       // loop start
  put_le(out, length, 4);  // loop length
  out.push_back(64);       // volume
  out.push_back(0);        // finetune
  out.push_back(1);        // forward loop, 8-bit
  out.push_back(128);      // panning
  out.push_back(0);        // relative note
  out.push_back(0);
  put_text(out, "saw", 22);
  int previous = 0;
  for (int i = 0; i < length; ++i) {
    const int value = -64 + i * 2;
    out.push_back(static_cast<std::uint8_t>(value - previous));
    previous = value;
  }
  return out;
}
