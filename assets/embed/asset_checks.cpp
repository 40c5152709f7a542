// The build-time asset rules: the rules of every card's data (assets/card_slot_rules.h), which
// the slot reader holds a card to as well, each line named by its file; a plain PNG is also
// decoded once with libpng's simplified reader so that a damaged IDAT stops the build rather than
// the card.
#include "assets/embed/asset_checks.h"

#include <png.h>

#include <string>
#include <vector>

namespace {

std::string line(std::string_view file, const std::string& text) { return std::string(file) + ": " + text; }

std::optional<std::string> named(std::string_view file, std::optional<std::string> problem) {
  if (!problem) return std::nullopt;
  return line(file, *problem);
}

}  // namespace

std::optional<std::string> check_block_payload(std::string_view file, std::string_view what, std::size_t size) {
  return named(file, block_payload_problem(what, size));
}

std::optional<std::string> check_module_length(std::string_view file, std::size_t size) {
  return named(file, module_length_problem(size));
}

std::optional<std::string> check_background_picture(std::string_view file, std::span<const std::uint8_t> bytes) {
  return named(file, background_problem(bytes));
}

std::optional<std::string> check_plain_png(std::string_view file, std::span<const std::uint8_t> b,
                                           const PngRule& rule) {
  if (auto problem = plain_png_problem(b, rule)) return line(file, *problem);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, b.data(), b.size()) != 0) {
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0) return std::nullopt;
  }
  const std::string message = image.message;
  png_image_free(&image);
  return line(file, std::string(rule.what) + " does not decode: " + message);
}
