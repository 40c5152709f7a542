// Fonts: the faces the platform offers for a family name (a system font file, or a face held in
// memory), rasterised by FreeType and addressed by number. A font's em height in pixels follows
// the desktop's text dpi, in the device's pixels where a screen pixel takes several of them (the
// screen's render scale): text drawn on a sprite that many times larger stays sharp. A character
// the font's face lacks is drawn from the symbol face, at the same em height.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Makes font `font` from the family `name` (the platform's closest substitute when the family is
// missing), `size` points at the desktop's text dpi times the render scale, normal weight,
// upright. Non-zero on success.
int font_load(int font, const std::string& name, int size);
// Releases every font, and FreeType's state with them.
void font_release_all();

// One line of text as coverage: its advance width by the font's cell height (ascent plus
// descent), the pen starting at the left edge and the cell's top at the top row; one coverage
// value from 0 to 255 per pixel, top row first. Ink outside the box is dropped, but for the glyphs
// of the symbol face: the box grows up and down to hold them whole.
struct TextCoverage {
  int width = 0;
  int height = 0;
  int baseline = 0;  // rows from the top of the cell to the baseline (the ascent)
  std::vector<std::uint8_t> coverage;
  std::vector<char32_t> missing;  // characters neither face has a glyph for, each once, in order
};
// Rasterises `text` (UTF-8; a malformed byte stands for U+FFFD) in font `font`, anti-aliased at
// FreeType's default hinting; false when the font does not exist. A character the font's face
// lacks is drawn from the symbol face (platform::symbol_font_family, asked of the platform the first time
// one is needed); one that face lacks too is drawn as the font's missing-glyph shape and listed
// in `missing`.
bool font_rasterise(int font, std::string_view text, TextCoverage& out);
// The same line's width, height, baseline and missing characters without its coverage (which
// stays empty): what a measure of many lines needs, at a fraction of the work.
bool font_measure(int font, std::string_view text, TextCoverage& out);

// The em height in pixels FreeType set for font `font`; 0 when it does not exist.
int font_em_pixels(int font);
// The font file the platform offered font `font` from, also when it handed over the file's bytes
// (as Windows does, reading the Fonts folder itself); "" when the font does not exist or its face
// came from no file (a face the program carries).
std::string font_file(int font);
