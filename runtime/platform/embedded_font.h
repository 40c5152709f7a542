// The serif face a target carries inside the program where the system offers none it can read
// (the web page, Windows without the font): Liberation Serif Regular (Times New Roman's metrics),
// from Debian's fonts-liberation2 under the SIL Open Font License 1.1, whole and unmodified,
// LZMA-packed in the card's packer format. The build writes its bytes (cmake/embedded_font.cmake).
#pragma once

#include <string_view>

#include "runtime/platform/platform.h"

namespace platform {

// The family name the face answers to.
inline constexpr std::string_view embedded_font_family = "Liberation Serif";

// Fills `face` with the packed face, its unpacked size and its family.
void embedded_font_face(FontFace& face);
// The font's licence text, to be shipped with every program that carries it.
std::string_view embedded_font_licence_text();

}  // namespace platform
