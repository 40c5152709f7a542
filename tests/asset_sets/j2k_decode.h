// Decodes a raw JPEG 2000 codestream with OpenJPEG from memory, for the tests of the committed
// background.
#pragma once

#include <openjpeg.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/j2k_stream.h"

struct J2kCodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct J2kImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using DecodedImage = std::unique_ptr<opj_image_t, J2kImageDeleter>;

// The decoded picture, or null when OpenJPEG cannot decode the bytes.
inline DecodedImage j2k_decode(const std::vector<std::uint8_t>& bytes) {
  J2kMemoryIn in{bytes, 0};
  J2kStream stream = j2k_stream_reader(in);
  std::unique_ptr<opj_codec_t, J2kCodecDeleter> codec(opj_create_decompress(OPJ_CODEC_J2K));
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!stream || !codec || !opj_setup_decoder(codec.get(), &parameters)) return nullptr;
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) return nullptr;
  DecodedImage image(raw);
  if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
    return nullptr;
  return image;
}
