// snowcard_desktop_icon: writes a card's keyed icon (8-bit RGB PNG, exact black transparent) as an
// RGBA PNG for the desktop's icon theme, the key colour turned into alpha 0, every other pixel opaque.
//   snowcard_desktop_icon <icon.png> <out.png>
// The build runs it after snowcard_embed has checked the icon against the card's rules.
#include <png.h>

#include <cstdio>
#include <cstdint>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: snowcard_desktop_icon <icon.png> <out.png>\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "%s: cannot read the icon: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: cannot decode the icon: %s\n", argv[1], image.message);
    return 1;
  }
  std::vector<std::uint8_t> rgba;
  rgba.reserve(rgb.size() / 3 * 4);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const bool key = rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], static_cast<std::uint8_t>(key ? 0 : 255)});
  }
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = image.width;
  out.height = image.height;
  out.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&out, argv[2], 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: cannot write the icon: %s\n", argv[2], out.message);
    return 1;
  }
  return 0;
}
