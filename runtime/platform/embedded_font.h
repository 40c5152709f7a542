// The faces a target carries inside the program where the system offers none it can read (the
// web page, Windows without the font): the serif face, Liberation Serif Regular (Times New Roman's
// metrics), from Debian's fonts-liberation2 under the SIL Open Font License 1.1, and the symbol
// face, DejaVu Sans (Debian's fonts-dejavu-core, under its Bitstream Vera licence), for the
// characters the serif face lacks, cut to the symbols a greeting uses; each LZMA-packed in the
// card's packer format. The build writes their bytes (cmake/embedded_font.cmake). A program whose
// words need no symbol face (the standard web pages) carries the serif face alone: it links
// embedded_symbol_font_none.cpp in place of the symbol face's bytes.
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

// The family the symbol face answers to: the one the font service asks for.
inline constexpr std::string_view embedded_symbol_font_family = symbol_font_family;
// Fills `face` with the packed symbol face, its unpacked size and its family; false (and `face`
// empty) when the program carries none.
bool embedded_symbol_font_face(FontFace& face);
std::string_view embedded_symbol_font_licence_text();
// The carried face for `family`: the symbol face for its family, the serif face for any other;
// false when the face asked for is not carried.
bool embedded_face_for(std::string_view family, FontFace& face);

}  // namespace platform
