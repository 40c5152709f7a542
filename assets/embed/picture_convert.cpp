// Reading a folder's picture with a reason for every refusal: libpng's simplified reader, libjpeg
// (its errors end in a longjmp back to the reader, and a warning such as a file cut short counts
// as a failure, not as grey rows), and the card's own BMP decoder after the header checks that
// name what is wrong. The encoding is tools/paint's, at its target size for the common picture.
#include "assets/embed/picture_convert.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "assets/card_layout.h"
#include "assets/embed/asset_checks.h"
#include "assets/embed/files.h"
#include "runtime/picture.h"
#include "tools/paint/j2k_file.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string size_text(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Why a picture of this size is not read, checked on its header before any pixel is decoded; ""
// when it may be read.
std::string too_large(long long width, long long height) {
  if (width > picture_max_side || height > picture_max_side) {
    return "is " + size_text(width, height) + ", more than " + std::to_string(picture_max_side) + " pixels on a side";
  }
  // Both sides have passed the test above before they are multiplied, and the product is taken in
  // long long, so sizes that would overflow an int are still compared correctly.
  if (width * height > picture_max_pixels) {
    return "is " + size_text(width, height) + ", " + std::to_string(width * height) + " pixels, more than the " +
           std::to_string(picture_max_pixels) + " (8192 x 8192) a picture may have";
  }
  return "";
}

// Works in libpng's two steps: the first reads the header and gives the size, the second decodes
// into a buffer sized from it. The size test sits between them, so a refused picture costs no
// pixel memory. `image` is set only after a full decode; on every other way out it stays unset and
// `problem` says why.
ReadPicture read_png(Bytes bytes) {
  ReadPicture read;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
    read.problem = std::string("PNG reader: ") + png.message;
    png_image_free(&png);
    return read;
  }
  read.problem = too_large(png.width, png.height);
  read.too_large = !read.problem.empty();
  if (!read.problem.empty()) {
    // This way out lies between the two steps, so what the first one allocated must be released
    // here; png_image_finish_read releases it by itself.
    png_image_free(&png);
    return read;
  }
  // The format has to be set before PNG_IMAGE_SIZE, which counts bytes from it: at 3 bytes a
  // pixel, 800 x 600 needs 1,440,000.
  png.format = PNG_FORMAT_RGB;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  // RGB output has no alpha channel, so libpng blends transparent pixels onto this colour. With a
  // null pointer it would blend them onto whatever the buffer held.
  const png_color black{0, 0, 0};
  if (png_image_finish_read(&png, &black, image.rgb.data(), 0, nullptr) == 0) {
    read.problem = std::string("PNG reader: ") + png.message;
    png_image_free(&png);
    return read;
  }
  read.image = std::move(image);
  return read;
}

// `manager` must stay the first member: libjpeg gives the callbacks only a pointer to it, as
// info->err, and they cast that back to the whole struct.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool warned;
};

// libjpeg does not expect error_exit to return, and its default one ends the process. The text is
// formatted before the jump, into a struct that lives in decode_jpeg's own frame and so can still
// be read after it.
[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Level -1 is a warning about damaged data (libjpeg goes on and makes up the rest); higher levels
// are traces, which are not shown.
void jpeg_message(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  // Only the first warning's text is kept, though a fatal error after it still replaces the text
  // through jpeg_fail.
  if (level < 0 && !errors->warned) {
    (*info->err->format_message)(info, errors->message);
    errors->warned = true;
  }
}

// Decodes into `out` (made by the caller, so that no object with a destructor lives between the
// setjmp and a longjmp). False with `problem` set when libjpeg fails or warns.
bool decode_jpeg(Bytes bytes, Image& out, std::string& problem, bool& big) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  // jpeg_std_error fills in every callback, so the two replacements come after it. All of this
  // comes before jpeg_create_decompress, which can itself report an error through them.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_fail;
  errors.manager.emit_message = jpeg_message;
  errors.message[0] = '\0';
  errors.warned = false;
  // setjmp returns 0 when first called; a failure in any libjpeg call below comes back here with
  // 1. `out` may then be half filled, which does no harm because read_jpeg drops it when the
  // result is false.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    problem = std::string("JPEG reader: ") + errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // TRUE makes a file that holds only tables and no picture an error, so the size is known once
  // this returns.
  jpeg_read_header(&info, TRUE);
  problem = too_large(info.image_width, info.image_height);
  big = !problem.empty();
  if (!problem.empty()) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Reading the header sets a default output colour space, so the choice of RGB must come after
  // it, and before decompression starts, which fixes the output format.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  // Caught here and not left to the caller, because the decompressor is a C object that no
  // destructor would release.
  try {
    out.rgb.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&info);
    problem = "not enough memory for its pixels";
    return false;
  }
  // libjpeg advances output_scanline itself as it delivers rows. When the data runs out early it
  // warns and fills in the rest, so the loop still ends and the warning is what shows the damage.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(out.width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Tested after jpeg_finish_decompress because that call reads on to the end of the file and can
  // still warn.
  if (errors.warned) {
    problem = std::string("JPEG reader: ") + errors.message;
    return false;
  }
  return true;
}

ReadPicture read_jpeg(Bytes bytes) {
  ReadPicture read;
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
    read.problem = "not a JPEG file: it does not begin FF D8 FF";
    return read;
  }
  Image image;
  if (decode_jpeg(bytes, image, read.problem, read.too_large)) read.image = std::move(image);
  return read;
}

ReadPicture read_bmp(Bytes bytes) {
  ReadPicture read;
  const BackgroundHeader header = read_background_header(bytes);
  // Tested before the header's own result is used, so that a file of another kind is reported as
  // such and not by some detail of its header.
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    read.problem = "not a BMP file: it does not begin \"BM\"";
    return read;
  }
  if (!header.size) {
    read.problem = header.problem;
    return read;
  }
  read.problem = too_large(header.size->width, header.size->height);
  read.too_large = !read.problem.empty();
  if (!read.problem.empty()) return read;
  // The card's own BMP decoder, alone in the decoder list for this call.
  picture_release();
  picture_register_bmp();
  Image image;
  const bool decoded = picture_decode(bytes, image);
  // Released before the result is looked at, so that success and failure both leave the list
  // without the BMP decoder.
  picture_release();
  if (!decoded) {
    read.problem = "the BMP reader cannot decode its pixels: the file is damaged or cut short";
    return read;
  }
  read.image = std::move(image);
  return read;
}

// For each output position, the source pixels it averages and their weights.
struct Taps {
  std::vector<int> index;
  std::vector<float> weight;
};

// Weights fall off linearly from each output pixel's centre, measured in source pixels. Enlarging
// uses radius 1, plain linear interpolation; shrinking widens it so that no source pixel is
// skipped. At scale 0.5 and offset 0, output 0 has centre 0.5 and radius 2: pixels -1 to 2 weigh
// 0.25, 0.75, 0.75, 0.25, divided by their sum 2.
std::vector<Taps> tent_taps(int source_size, int out_size, double scale, double offset) {
  const double radius = std::max(1.0, 1.0 / scale);
  std::vector<Taps> all(static_cast<std::size_t>(out_size));
  for (int o = 0; o < out_size; ++o) {
    const double centre = (o + offset + 0.5) / scale - 0.5;
    Taps& t = all[static_cast<std::size_t>(o)];
    double sum = 0;
    for (int i = static_cast<int>(std::ceil(centre - radius)); i <= static_cast<int>(std::floor(centre + radius)); ++i) {
      const double w = 1.0 - std::abs(i - centre) / radius;
      if (w <= 0) continue;
      // Positions beyond the edge repeat the edge pixel, so one index can occur twice and its
      // weights add up.
      t.index.push_back(std::clamp(i, 0, source_size - 1));
      t.weight.push_back(static_cast<float>(w));
      sum += w;
    }
    // Brings the weights to a sum of 1, which keeps flat areas at their brightness. The sum is
    // above 0 because the radius is at least 1, so some pixel lies nearer to the centre than that.
    for (float& w : t.weight) w = static_cast<float>(w / sum);
  }
  return all;
}

}  // namespace

// The extension alone picks the reader, not the content: a PNG named .jpg goes to read_jpeg and
// fails its first-bytes test.
ReadPicture read_picture(std::string_view file, Bytes bytes) {
  const std::string ext = lower_extension(file);
  if (ext == ".png") return read_png(bytes);
  if (ext == ".jpg" || ext == ".jpeg") return read_jpeg(bytes);
  if (ext == ".bmp") return read_bmp(bytes);
  return {std::nullopt, "the picture must be a .png, .jpg, .jpeg or .bmp file"};
}

// Taking the larger ratio makes the scaled picture fill both sides, and the offsets cut the excess
// evenly. 1600 x 1000 to 800 x 600 has ratios 0.5 and 0.6: at 0.6 it becomes 960 x 600, so
// offset_x is 80 and offset_y 0. Both source sides must be above zero, as they are divisors.
Image picture_cover(const Image& source, int width, int height) {
  const double scale = std::max(static_cast<double>(width) / source.width, static_cast<double>(height) / source.height);
  const double offset_x = (source.width * scale - width) / 2;
  const double offset_y = (source.height * scale - height) / 2;
  const std::vector<Taps> across = tent_taps(source.width, width, scale, offset_x);
  const std::vector<Taps> down = tent_taps(source.height, height, scale, offset_y);

  // Across first, for every source row, then down.
  const auto w = static_cast<std::size_t>(width);
  // The half-done picture stays in floats, so that rounding happens once, at the end. It has the
  // target's width but the source's height, so a tall source needs the most room here.
  std::vector<float> rows(static_cast<std::size_t>(source.height) * w * 3);
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* in = source.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(source.width) * 3;
    float* out = rows.data() + static_cast<std::size_t>(y) * w * 3;
    for (std::size_t x = 0; x < w; ++x) {
      const Taps& t = across[x];
      float sum[3] = {0, 0, 0};
      for (std::size_t k = 0; k < t.index.size(); ++k) {
        const std::uint8_t* px = in + static_cast<std::size_t>(t.index[k]) * 3;
        for (int c = 0; c < 3; ++c) sum[c] += t.weight[k] * px[c];
      }
      for (int c = 0; c < 3; ++c) out[x * 3 + static_cast<std::size_t>(c)] = sum[c];
    }
  }
  Image result;
  result.width = width;
  result.height = height;
  result.rgb.resize(w * static_cast<std::size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const Taps& t = down[static_cast<std::size_t>(y)];
    for (std::size_t i = 0; i < w * 3; ++i) {
      float sum = 0;
      for (std::size_t k = 0; k < t.index.size(); ++k)
        sum += t.weight[k] * rows[static_cast<std::size_t>(t.index[k]) * w * 3 + i];
      result.rgb[static_cast<std::size_t>(y) * w * 3 + i] = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
    }
  }
  return result;
}

PictureConversion convert_picture(std::string_view file, Bytes bytes, std::size_t max_bytes) {
  PictureConversion conversion;
  const std::string name(file);
  const std::string chosen = quoted_file(file);
  // Each message has two texts: `said` is a plain sentence about the chosen file, `details` the
  // exact line that snowcard_embed prints.
  const auto error = [&](std::string said, std::string details) {
    conversion.errors.push_back({CardPart::picture, std::move(said), std::move(details)});
  };
  const auto note = [&](std::string said, std::string details) {
    conversion.notes.push_back({CardPart::picture, std::move(said), std::move(details)});
  };
  ReadPicture read;
  bool memory = false;
  try {
    read = read_picture(file, bytes);
  } catch (const std::bad_alloc&) {
    read.problem = "not enough memory for its pixels";
    memory = true;
  }
  if (!read.image) {
    const std::string ext = lower_extension(file);
    const std::string kind = ext == ".png" ? "PNG" : ext == ".bmp" ? "BMP" : "JPEG";
    std::string said = read.too_large  ? chosen + " is too large for the card to read: choose a smaller picture."
                       : memory       ? chosen + " is too large to read here: choose a smaller picture."
                                      : chosen + " cannot be read as a " + kind +
                                        " picture: it is damaged, cut short or of another kind. Choose another "
                                        "picture, or save this one again as a JPEG or PNG.";
    error(std::move(said), name + ": cannot read the picture: " + read.problem);
    return conversion;
  }
  const Image& source = *read.image;
  Image picture;
  if (source.width == picture_width && source.height == picture_height) {
    picture = std::move(*read.image);
  } else {
    try {
      picture = picture_cover(source, picture_width, picture_height);
    } catch (const std::bad_alloc&) {
      error(chosen + " is too large to read here: choose a smaller picture.",
            name + ": cannot scale the picture: not enough memory for " + size_text(source.width, source.height) +
                " pixels");
      return conversion;
    }
    const double scale = std::max(static_cast<double>(picture_width) / source.width,
                                  static_cast<double>(picture_height) / source.height);
    // Rounded sizes, used only for the messages. One side matches the target, so at most one of
    // the two cuts below is reported. A 1000 x 600 picture has scale 1: no scaling is mentioned,
    // only 200 columns cut.
    const long scaled_w = std::lround(source.width * scale), scaled_h = std::lround(source.height * scale);
    std::string what = name + ": " + size_text(source.width, source.height) + ", not 800 x 600: ";
    std::string said = chosen + " is ";
    if (scaled_w != source.width || scaled_h != source.height) {
      char factor[32];
      std::snprintf(factor, sizeof factor, "%.3f", scale);
      what += std::string("scaled by ") + factor + " to " + size_text(scaled_w, scaled_h);
      if (scaled_w > picture_width || scaled_h > picture_height) what += ", then ";
      said += scale < 1 ? "made smaller" : "enlarged";
    }
    if (scaled_w > picture_width) {
      // `said` still ends in " is " when no scaling was mentioned, and then the sentence needs no
      // "and".
      what += "cut to 800 x 600 around its centre (" + std::to_string(scaled_w - picture_width) + " columns off, half each side)";
      said += std::string(said.ends_with(" is ") ? "" : " and ") + "trimmed at the left and right";
    }
    if (scaled_h > picture_height) {
      what += "cut to 800 x 600 around its centre (" + std::to_string(scaled_h - picture_height) + " rows off, half above, half below)";
      said += std::string(said.ends_with(" is ") ? "" : " and ") + "trimmed at the top and bottom";
    }
    note(said + " to fill the card.", what);
  }

  try {
    const paint::J2kFit fit = paint::j2k_encode_rgb_within(picture.width, picture.height, picture.rgb,
                                                           paint::background_target_bytes, max_bytes);
    // One note for each try that was followed by another. Writing the bound as i + 1 leaves out
    // the last try and also holds for an empty list, where size() - 1 would wrap round.
    for (std::size_t i = 0; i + 1 < fit.tries.size(); ++i) {
      note(chosen + " holds much fine detail: it is kept a little less sharp, so that the card can carry it.",
           name + ": encoded for " + std::to_string(fit.tries[i].target_bytes) + " bytes it came to " +
               std::to_string(fit.tries[i].bytes) + ", more than the " + std::to_string(max_bytes) +
               " a data block holds: the rate was lowered to aim at " + std::to_string(fit.tries[i + 1].target_bytes) +
               " bytes");
    }
    conversion.codestream = fit.codestream;
    note(chosen + " is ready as the card's picture.",
         name + ": the background is an 800 x 600 JPEG 2000 picture of " + std::to_string(conversion.codestream.size()) +
             " bytes");
  } catch (const std::exception& e) {
    error(chosen + " could not be made into the card's picture: choose another picture.",
          name + ": the JPEG 2000 encoder failed: " + e.what());
  }
  return conversion;
}
