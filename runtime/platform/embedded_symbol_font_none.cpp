// The symbol face's place in a program that carries none (its words need only the serif face):
// sized 0, so that embedded_symbol_font_face answers that there is none.
#include <cstddef>
#include <cstdint>

extern const std::size_t embedded_symbol_font_size = 0;
extern const std::size_t embedded_symbol_font_packed_size = 0;
extern const std::uint8_t embedded_symbol_font_packed[1] = {0};
extern const char embedded_symbol_font_licence[] = "";
