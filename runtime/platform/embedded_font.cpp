// The carried faces' bytes and licences come from the sources the build generates (the symbol
// face's from embedded_symbol_font_none.cpp, sized 0, in a program that carries none).
#include "runtime/platform/embedded_font.h"

#include <cstddef>
#include <cstdint>

// Hands out the font faces linked into the program, still packed, for the caller to unpack. Both
// go through packed_face, which copies a linked array into a FontFace, and embedded_face_for
// chooses between them by family name.
extern const std::size_t embedded_font_size;
extern const std::size_t embedded_font_packed_size;
extern const std::uint8_t embedded_font_packed[];
extern const char embedded_font_licence[];
extern const std::size_t embedded_symbol_font_size;
extern const std::size_t embedded_symbol_font_packed_size;
extern const std::uint8_t embedded_symbol_font_packed[];
extern const char embedded_symbol_font_licence[];

namespace platform {

namespace {

void packed_face(const std::uint8_t* packed, std::size_t packed_size, std::size_t size, std::string_view family,
                 FontFace& face) {
  // Resetting the whole face first drops a file name or index left from an earlier use.
  face = FontFace{};
  face.bytes.assign(packed, packed + packed_size);
  face.packed = true;
  face.unpacked_size = size;
  face.family = std::string(family);
}

}  // namespace

void embedded_font_face(FontFace& face) {
  packed_face(embedded_font_packed, embedded_font_packed_size, embedded_font_size, embedded_font_family, face);
}

std::string_view embedded_font_licence_text() { return embedded_font_licence; }

bool embedded_symbol_font_face(FontFace& face) {
  // The packed size decides, since the array has a byte in it even when no symbol face is carried.
  if (embedded_symbol_font_packed_size == 0) {
    face = FontFace{};
    return false;
  }
  packed_face(embedded_symbol_font_packed, embedded_symbol_font_packed_size, embedded_symbol_font_size,
              embedded_symbol_font_family, face);
  return true;
}

std::string_view embedded_symbol_font_licence_text() { return embedded_symbol_font_licence; }

bool embedded_face_for(std::string_view family, FontFace& face) {
  // The match is exact, and an unknown name gets the serif face with true, so callers that care
  // must compare face.family.
  if (family == embedded_symbol_font_family) return embedded_symbol_font_face(face);
  embedded_font_face(face);
  return true;
}

}  // namespace platform
