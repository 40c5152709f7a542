/*
 * Builds card folders on disk from two static tables, one of folders the build must accept and one
 * of folders it must refuse. A good row is plain data that write_folder turns into files, while a
 * broken row carries a function that writes its own faulty file. Both go through write_bytes in
 * the end, with contents made in memory by the fixture writers. The flake sheet and banner are
 * written separately and have to come first, since two broken rows replace them. Callers get the
 * tables as spans over static storage.
 */
#include "tests/assets/own_card_folders.h"

#include <fstream>

#include "tests/assets/card_fixture.h"
#include "tests/assets/own_card_fixture.h"
#include "tests/assets/png_fixture.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps line feeds and CR LF pairs as given on every platform. An existing file is
// replaced, which the flakes and banner rows rely on; the directory must already exist, because
// ofstream creates none.
void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Goes through write_bytes so that a byte-order mark, CR LF or invalid UTF-8 in a table row
// reaches the file unchanged.
void write_text(const fs::path& path, const std::string& text) { write_bytes(path, Bytes(text.begin(), text.end())); }

// Call this before a broken row's make: flakes_wrong_size and banner_with_alpha overwrite one of
// these two files, and the reverse order would put the good one back.
void write_flakes_and_banner(const fs::path& dir) {
  const CardFiles good = good_card_files();
  write_bytes(dir / "flakes.png", good.flakes.bytes);
  write_bytes(dir / "banner.png", good.banner.bytes);
}

namespace {

// The name becomes part of a GoogleTest test name, so it must be unique and hold only letters,
// digits and underscores. The test's expected_words also looks rows up by name: a new row with
// words of its own needs a case there, or it is checked against the words of words_only. The
// scaling text is searched for literally, so its parentheses are not escaped. For 600 x 800 the
// factor is max(800/600, 600/800) = 1.333, the height becomes 1067, and 1067 - 600 leaves 467 rows
// to cut.
const GoodFolder good_folders[] = {
    {"words_only", " Grüße\nFröhlich\n", Picture::none, 0, 0, Tune::none, ""},
    // Both faces the targets draw have Cyrillic and Greek letters.
    {"words_cyrillic_greek", "Счастья\nΧαρά\n", Picture::none, 0, 0, Tune::none, ""},
    // Both too wide at the card's size: each is set smaller, and drawn at its size.
    {"words_set_smaller", "Dear Anna\nSnow days!\n", Picture::none, 0, 0, Tune::none, ""},
    {"picture_png", nullptr, Picture::png, 800, 600, Tune::none, ""},
    {"picture_jpeg_scaled_up", nullptr, Picture::jpeg, 400, 300, Tune::none,
     "400 x 300, not 800 x 600: scaled by 2.000 to 800 x 600"},
    {"picture_bmp_scaled_down", nullptr, Picture::bmp, 1000, 750, Tune::none,
     "1000 x 750, not 800 x 600: scaled by 0.800 to 800 x 600"},
    {"picture_png_wide_cut", nullptr, Picture::png, 1000, 600, Tune::none,
     "1000 x 600, not 800 x 600: cut to 800 x 600 around its centre (200 columns off, half each side)"},
    {"tune_mod", nullptr, Picture::none, 0, 0, Tune::mod, ""},
    {"tune_xm", nullptr, Picture::none, 0, 0, Tune::xm, ""},
    // Written on another system: a byte-order mark and CR LF line ends; a portrait photo.
    {"all_five", "\xEF\xBB\xBF Noël\r\nFür Anna\r\n", Picture::jpeg, 600, 800, Tune::xm,
     "600 x 800, not 800 x 600: scaled by 1.333 to 800 x 1067, then cut to 800 x 600 around its centre (467 rows "
     "off, half above, half below)"},
};

// Adds no line end of its own, which lets the one_line row write "Joy" as a file with a single
// unterminated line.
void words(const fs::path& dir, const std::string& text) { write_text(dir / "words.txt", text); }

// Works on its own copy and keeps the front half, rounded down, so a JPEG still starts as one and
// fails only when its data runs out.
Bytes cut_in_half(Bytes b) {
  b.resize(b.size() / 2);
  return b;
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Must stay above broken_folders: that table joins this string into a pattern while it is being
// initialised, and objects in one source file are initialised in the order they are defined.
const std::string twenty_dots = repeated("\xC2\xB7", 20);

// The pattern must match the whole first line of stderr after the path, so literal parentheses and
// plus signs are escaped. The first capturing group, where there is one, is read as a width in
// pixels and must exceed the room for the odd-row word if the row's name starts with "odd", else
// for the even-row word. The file's name up to its first dot must be a key of the test's map of
// card parts.
const BrokenFolder broken_folders[] = {
    // Too wide on one line even at 30 points, and on two at the smallest size for two lines.
    {"even_word_too_wide",
     [](const fs::path& d) { words(d, "Joy\nMerry Christmas and a Happy New Year to all of you\n"); }, "words.txt",
     "line 2 \"Merry Christmas and a Happy New Year to all of you\" is ([0-9]+) pixels wide at 96 dpi in the host's "
     "Times \\(.+\\) and the carried Liberation Serif even at 30 points, the smallest size, and split at a space its "
     "wider line is [0-9]+ even at 27 points; the even-row word has room for 310: shorten it"},
    {"odd_word_too_wide", [](const fs::path& d) { words(d, "Season's-Greetings\nJoy\n"); }, "words.txt",
     "line 1 \"Season's-Greetings\" is ([0-9]+) pixels wide at 96 dpi in the host's Times \\(.+\\) and the carried "
     "Liberation Serif even at 30 points, the smallest size, and has no space to split it at; the odd-row word has "
     "room for 256: shorten it"},
    // The middle dot is wider in Liberation Serif than in Nimbus Roman (this system's Times): at 30
    // points twenty of them fit the host's face but not the page's.
    {"odd_word_too_wide_in_the_carried_face", [](const fs::path& d) { words(d, twenty_dots + "\nJoy\n"); },
     "words.txt",
     "line 1 \"" + twenty_dots + "\" is ([0-9]+) pixels wide at 96 dpi in the carried Liberation Serif even at 30 "
     "points, the smallest size, and has no space to split it at; the odd-row word has room for 256: shorten it"},
    {"empty_line", [](const fs::path& d) { words(d, "Joy\n\n"); }, "words.txt",
     "line 2 is empty: it must hold the even-row word"},
    {"blank_first_line", [](const fs::path& d) { words(d, "   \nJoy\n"); }, "words.txt",
     "line 1 is empty: it must hold the odd-row word"},
    {"third_line", [](const fs::path& d) { words(d, "Joy\nPeace\nLove\n"); }, "words.txt",
     "must hold two lines, the odd-row word and then the even-row word, holds a third line \\(\"Love\"\\)"},
    {"one_line", [](const fs::path& d) { words(d, "Joy"); }, "words.txt",
     "must hold two lines, the odd-row word and then the even-row word, holds 1 line"},
    // A CJK letter: in neither Times nor the symbol face.
    {"character_every_face_lacks", [](const fs::path& d) { words(d, "Joy \xE4\xB8\xAD\nPeace\n"); }, "words.txt",
     "line 1 \"Joy \xE4\xB8\xAD\" holds the character \"\xE4\xB8\xAD\" \\(U\\+4E2D\\), which the host's Times "
     "\\(.+\\) and the carried Liberation Serif lack, as does the symbol face DejaVu Sans"},
    // A colour emoji: no face the card draws has a plain glyph for the Christmas tree.
    {"colour_emoji", [](const fs::path& d) { words(d, "Joy\nMerry \xF0\x9F\x8E\x84\n"); }, "words.txt",
     "line 2 \"Merry \xF0\x9F\x8E\x84\" holds the colour emoji \"\xF0\x9F\x8E\x84\" \\(U\\+1F384\\), which the card "
     "cannot draw: it draws each letter in one colour, from a face with a plain glyph for it, and the host's Times "
     "\\(.+\\) and the carried Liberation Serif lack one, as does the symbol face DejaVu Sans"},
    {"words_not_utf8", [](const fs::path& d) { words(d, "Joy\nGr\xFC\xDF" "e\n"); }, "words.txt",
     "must be UTF-8 text: line 2 has the byte 0xFC, which starts no UTF-8 character"},
    {"png_that_is_a_jpeg",
     [](const fs::path& d) { write_bytes(d / "picture.png", write_jpeg(16, 12, photo(16, 12))); }, "picture.png",
     "cannot read the picture: PNG reader: .+"},
    {"jpeg_cut_short",
     [](const fs::path& d) { write_bytes(d / "picture.jpg", cut_in_half(write_jpeg(400, 300, photo(400, 300)))); },
     "picture.jpg", "cannot read the picture: JPEG reader: Premature end of JPEG file"},
    {"bmp_of_7_bits",
     [](const fs::path& d) {
       Bytes bmp = bmp_file(8, 6);
       // Byte 28 is the low byte of the bits-per-pixel field: 14 bytes of file header, then 14
       // into the info header.
       bmp[28] = 7;
       write_bytes(d / "picture.bmp", bmp);
     },
     "picture.bmp", "cannot read the picture: BMP must have 1, 4, 8, 16, 24 or 32 bits per pixel, has 7"},
    {"picture_too_large",
     [](const fs::path& d) { write_bytes(d / "picture.png", write_png({.width = 20000, .height = 1})); },
     "picture.png", "cannot read the picture: is 20000 x 1, more than 16384 pixels on a side"},
    {"picture_gif", [](const fs::path& d) { write_text(d / "picture.gif", "GIF89a"); }, "picture.gif",
     "the card takes no such file: its picture must be picture.png, picture.jpg, picture.jpeg or picture.bmp"},
    {"two_tunes",
     [](const fs::path& d) {
       // Each tune is good by itself, so the only fault is that there are two. The file is ""
       // because the message names the folder, and the last field says which part it concerns.
       write_bytes(d / "music.mod", tiny_mod());
       write_bytes(d / "music.xm", tiny_xm());
     },
     "", "holds music.mod and music.xm: a card takes one music file, keep one", CardPart::music},
    {"xm_that_is_text", [](const fs::path& d) { write_text(d / "music.xm", std::string(2000, 'x')); }, "music.xm",
     "libmodplug refuses the tune: it is not an XM module: an XM file begins \"Extended Module: \""},
    {"xm_cut_short",
     [](const fs::path& d) {
       Bytes xm = tiny_xm();
       // The XM head and order table take 60 + 276 = 336 bytes, so 400 keeps them whole and ends
       // 64 bytes into the pattern, after its 9-byte header and 55 of its 320 data bytes.
       xm.resize(400);
       write_bytes(d / "music.xm", xm);
     },
     "music.xm", "libmodplug refuses the tune: its XM header is there, but libmodplug cannot read the module: .+"},
    {"silent_mod", [](const fs::path& d) { write_bytes(d / "music.mod", tiny_mod(true)); }, "music.mod",
     "the tune must sound within its first 10 s, is silent there \\(its loudest sample is 0 of 32767; at least 33, "
     "-60 dB, is needed\\)"},
    {"flakes_wrong_size",
     [](const fs::path& d) { write_bytes(d / "flakes.png", write_png({.width = 160, .height = 33})); }, "flakes.png",
     "flake sheet must be 160 x 32, is 160 x 33"},
    {"banner_with_alpha",
     [](const fs::path& d) { write_bytes(d / "banner.png", write_png({.width = 550, .height = 118, .colour_type = 6})); },
     "banner.png", "banner must be colour type 2 \\(RGB\\), is colour type 6"},
    {"tune_too_long",
     [](const fs::path& d) {
       Bytes xm = tiny_xm();
       // The tiny XM is 1032 bytes; zeros after its sample data bring it to one byte over the
       // limit of 20000 while the module itself stays intact.
       xm.resize(20001, 0);
       write_bytes(d / "music.xm", xm);
     },
     "music.xm", "the module must be 1 to 20000 bytes unpacked, is 20001"},
};

}  // namespace

std::span<const GoodFolder> good_own_folders() { return good_folders; }
// The rows hold strings and functions built at start-up, so do not read them from another source
// file's static initialisers, which may run earlier.
std::span<const BrokenFolder> broken_own_folders() { return broken_folders; }

// These names must agree with the ones write_folder uses, since the test reads the picture back
// through them. The switch has no default, so compilers can warn when a new kind is not handled.
std::string picture_name(Picture p) {
  switch (p) {
    case Picture::png: return "picture.png";
    case Picture::jpeg: return "picture.jpg";
    case Picture::bmp: return "picture.bmp";
    case Picture::none: break;
  }
  return "";
}

void write_folder(const fs::path& dir, const GoodFolder& f) {
  // Null means no file at all, so the card falls back to the standard words; building a string
  // from null would be undefined.
  if (f.words != nullptr) write_text(dir / "words.txt", f.words);
  // For a row without a picture the size is 0 x 0. That is harmless here because photo only stores
  // the size and divides by it when a pixel is asked for, which no writer then does.
  const auto colour = photo(f.width, f.height);
  if (f.picture == Picture::png) write_bytes(dir / "picture.png", write_png({.width = f.width, .height = f.height, .colour = colour}));
  if (f.picture == Picture::jpeg) write_bytes(dir / "picture.jpg", write_jpeg(f.width, f.height, colour));
  if (f.picture == Picture::bmp) write_bytes(dir / "picture.bmp", bmp_file(f.width, f.height, colour));
  if (f.tune == Tune::mod) write_bytes(dir / "music.mod", tiny_mod());
  if (f.tune == Tune::xm) write_bytes(dir / "music.xm", tiny_xm());
}

