// The JPEG 2000 picture decoder: raw codestreams (FF 4F FF 51) through OpenJPEG from memory.
// Only pictures of 3 or 4 full-size components are taken; components of up to 16 bits are scaled
// to 8, signed ones moved into the unsigned range first. OpenJPEG's messages are dropped.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/j2k_stream.h"
#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/picture.h"

namespace {

struct CodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// A side of up to 16384 pixels, as the other decoders take, and at most 2^26 pixels (an 8K screen
// has 33 million). The data cannot bound the size here, as it does for BMP and PNG: an empty
// packet stands for any number of samples in one byte. OpenJPEG keeps 4 bytes per sample, 1 GiB
// for four components at the limit.
constexpr OPJ_UINT32 max_side = 16384;
constexpr std::uint64_t max_pixels = std::uint64_t{1} << 26;

void quiet(const char*, void*) {}
// OpenJPEG's messages end in a newline; the log line has its own.
void on_error(const char* text, void*) {
  std::string_view detail = text != nullptr ? text : "";
  while (!detail.empty() && detail.back() == '\n') detail.remove_suffix(1);
  log_failure("j2k: error", detail);
}

bool j2k_accepts(std::span<const std::uint8_t> data) {
  return data.size() > 4 && data[0] == 0xFF && data[1] == 0x4F && data[2] == 0xFF && data[3] == 0x51;
}

// One sample of a component scaled to 0..255.
std::uint8_t to_8_bits(int value, const opj_image_comp_t& c) {
  const long long top = (1LL << c.prec) - 1;
  long long v = value;
  if (c.sgnd) v += 1LL << (c.prec - 1);
  v = std::clamp<long long>(v, 0, top);
  return static_cast<std::uint8_t>(c.prec >= 8 ? v >> (c.prec - 8) : v * 255 / top);
}

bool j2k_decode(std::span<const std::uint8_t> data, Image& out) {
  J2kMemoryIn in{data, 0};
  J2kStream stream = j2k_stream_reader(in);
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(OPJ_CODEC_J2K));
  if (!stream || !codec) return false;
  opj_set_info_handler(codec.get(), quiet, nullptr);
  opj_set_warning_handler(codec.get(), quiet, nullptr);
  opj_set_error_handler(codec.get(), on_error, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return false;
  // Strict: a truncated codestream is damage, not a picture with its last layers missing.
  if (!opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)) return false;
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) return false;
  std::unique_ptr<opj_image_t, ImageDeleter> image(raw);
  if (image->numcomps != 3 && image->numcomps != 4) return false;
  // opj_decode allocates the whole picture before it reads a sample, and a few bytes can declare
  // any size: the size is checked on the header.
  const OPJ_UINT32 width = image->x1 - image->x0, height = image->y1 - image->y0;
  if (width == 0 || height == 0 || width > max_side || height > max_side ||
      static_cast<std::uint64_t>(width) * height > max_pixels) {
    log_failure("j2k: the declared picture is too large", std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
    return false;
  }
  for (OPJ_UINT32 k = 0; k < 3; ++k) {
    const opj_image_comp_t& c = image->comps[k];
    if (c.data == nullptr || c.w != width || c.h != height || c.prec < 1 || c.prec > 16) return false;
  }
  Image result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  memory_may_fail("picture", -1, pixels * 3);
  result.rgb.resize(pixels * 3);
  const opj_image_comp_t* c = image->comps;
  if (c[0].prec == 8 && c[1].prec == 8 && c[2].prec == 8 && !c[0].sgnd && !c[1].sgnd && !c[2].sgnd) {
    // The usual picture: samples already in 0..255 (the clamp only guards the ends).
    std::uint8_t* to = result.rgb.data();
    for (std::size_t i = 0; i < pixels; ++i, to += 3) {
      to[0] = static_cast<std::uint8_t>(std::clamp(c[0].data[i], 0, 255));
      to[1] = static_cast<std::uint8_t>(std::clamp(c[1].data[i], 0, 255));
      to[2] = static_cast<std::uint8_t>(std::clamp(c[2].data[i], 0, 255));
    }
  } else {
    for (std::size_t i = 0; i < pixels; ++i) {
      for (int k = 0; k < 3; ++k) result.rgb[i * 3 + k] = to_8_bits(c[k].data[i], c[k]);
    }
  }
  out = std::move(result);
  return true;
}

}  // namespace

void picture_register_j2k() { picture_register({j2k_accepts, j2k_decode}); }
