// OpenJPEG streams over memory (OpenJPEG 2.5 offers file streams only): a reader over a span that
// never hands out a byte outside it, and a growable writer. Used by the JPEG 2000 picture decoder
// and by the paint tool's encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <openjpeg.h>

struct J2kStreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
using J2kStream = std::unique_ptr<opj_stream_t, J2kStreamDeleter>;

struct J2kMemoryIn {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};
struct J2kMemoryOut {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
};

// `in` and `out` must outlive the stream.
J2kStream j2k_stream_reader(J2kMemoryIn& in);
J2kStream j2k_stream_writer(J2kMemoryOut& out);
