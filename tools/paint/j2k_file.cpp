// Encodes into memory through the runtime's OpenJPEG memory stream. The encoder runs
// single-threaded with fixed parameters: the same picture gives the same bytes.
#include "j2k_file.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "runtime/j2k_stream.h"

namespace paint {
namespace {

struct CodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct ImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

}  // namespace

std::vector<std::uint8_t> j2k_encode_rgb(int width, int height, std::span<const std::uint8_t> rgb,
                                         std::size_t target_bytes) {
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (rgb.size() != pixels * 3) throw std::invalid_argument("j2k_encode_rgb: wrong pixel count");

  opj_image_cmptparm_t component[3];
  std::memset(component, 0, sizeof component);
  for (auto& c : component) {
    c.dx = c.dy = 1;
    c.w = static_cast<OPJ_UINT32>(width);
    c.h = static_cast<OPJ_UINT32>(height);
    c.prec = 8;
    c.sgnd = 0;
  }
  std::unique_ptr<opj_image_t, ImageDeleter> image(opj_image_create(3, component, OPJ_CLRSPC_SRGB));
  if (!image) throw std::runtime_error("j2k_encode_rgb: opj_image_create failed");
  image->x0 = image->y0 = 0;
  image->x1 = static_cast<OPJ_UINT32>(width);
  image->y1 = static_cast<OPJ_UINT32>(height);
  for (std::size_t i = 0; i < pixels; ++i)
    for (int k = 0; k < 3; ++k) image->comps[k].data[i] = rgb[i * 3 + k];

  opj_cparameters_t p;
  opj_set_default_encoder_parameters(&p);
  p.tcp_numlayers = 1;
  // A rate is the ratio of the raw size to the wanted codestream size.
  p.tcp_rates[0] = static_cast<float>(static_cast<double>(pixels * 3) / static_cast<double>(target_bytes));
  p.cp_disto_alloc = 1;
  // Irreversible 9/7: at this rate the reversible 5/3 wavelet smears flat shapes badly.
  p.irreversible = 1;
  p.tcp_mct = 1;

  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(OPJ_CODEC_J2K));
  if (!codec || !opj_setup_encoder(codec.get(), &p, image.get()))
    throw std::runtime_error("j2k_encode_rgb: encoder setup failed");

  J2kMemoryOut out;
  J2kStream stream = j2k_stream_writer(out);
  if (!stream) throw std::runtime_error("j2k_encode_rgb: no stream");

  if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
      !opj_end_compress(codec.get(), stream.get()))
    throw std::runtime_error("j2k_encode_rgb: encoding failed");
  // opj_end_compress writes the EOC marker and flushes the stream into out.
  return out.bytes;
}

J2kFit j2k_encode_rgb_within(int width, int height, std::span<const std::uint8_t> rgb, std::size_t target_bytes,
                             std::size_t max_bytes) {
  J2kFit fit;
  for (;;) {
    fit.codestream = j2k_encode_rgb(width, height, rgb, target_bytes);
    fit.tries.push_back({target_bytes, fit.codestream.size()});
    if (fit.codestream.size() <= max_bytes) return fit;
    if (target_bytes <= 1024) throw std::runtime_error("j2k_encode_rgb_within: cannot fit");
    target_bytes -= std::min<std::size_t>(target_bytes - 1024, fit.codestream.size() - max_bytes + 256);
  }
}

}  // namespace paint
