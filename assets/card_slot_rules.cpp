// The rules of a card's data (see card_slot_rules.h). The headers are read by hand, only the
// fields the rules need and never past the bytes given; nothing here decodes a pixel.
#include "assets/card_slot_rules.h"

#include <array>
#include <cstdio>

#include "runtime/utf8.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// A PNG's chunks start right behind these eight bytes, which is where read_png_chunks begins.
constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Most significant byte first, as PNG and JPEG 2000 store numbers: 00 00 03 20 is 800. Like the
// three readers after it, it checks no bounds, so the caller must have tested the size. Each
// shifted byte is widened first, to keep a high top byte out of an int's sign bit.
std::uint32_t big_32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint32_t big_16(Bytes b, std::size_t at) { return (std::uint32_t{b[at]} << 8) | b[at + 1]; }
// Least significant byte first, for BMP fields.
std::uint32_t little_32(Bytes b, std::size_t at) {
  return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}
std::uint32_t little_16(Bytes b, std::size_t at) { return b[at] | (std::uint32_t{b[at + 1]} << 8); }

// Takes 64 bits so that both a negative BMP size and an unsigned 32-bit size print as they were
// read.
std::string size_text(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Input shorter than the prefix, empty input included, does not match and is not read past its
// end.
bool starts_with(Bytes b, std::span<const std::uint8_t> prefix) {
  if (b.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (b[i] != prefix[i]) return false;
  return true;
}

// More than message text: plain_png_problem compares this string with "IHDR, IDAT, IEND", so a
// change to the separator would make it refuse every file.
std::string chunk_names(const std::vector<PngChunk>& chunks) {
  std::string names;
  for (const PngChunk& c : chunks) names += (names.empty() ? "" : ", ") + c.type;
  return names.empty() ? "none" : names;
}

// Reads the header at fixed offsets, counted from the codestream's start: Lsiz at 4, Xsiz at 8,
// the tile fields from 24, Csiz at 40. The caller has matched the first four bytes. An empty
// result comes with `problem` set.
std::optional<PictureSize> j2k_size(Bytes b, std::string& problem) {
  // SOC, then SIZ: Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz, YTOsiz, Csiz, and
  // three bytes (Ssiz, XRsiz, YRsiz) per component.
  constexpr std::size_t csiz_at = 40;
  // These 42 bytes cover the fixed fields; the entries per component need the count first and are
  // tested next.
  if (b.size() < csiz_at + 2) {
    problem = "JPEG 2000 codestream ends inside its SIZ marker (" + std::to_string(b.size()) + " bytes)";
    return std::nullopt;
  }
  const std::uint32_t components = big_16(b, csiz_at);
  // Lsiz counts itself but not the marker before it. Three components make it 38 + 9 = 47, and the
  // bytes must reach 42 + 9 = 51, which covers the loop over the components below.
  if (big_16(b, 4) != 38 + 3 * components || b.size() < csiz_at + 2 + 3 * components) {
    problem = "JPEG 2000 SIZ marker is damaged (Lsiz " + std::to_string(big_16(b, 4)) + " for " +
              std::to_string(components) + " components)";
    return std::nullopt;
  }
  if (components != 3 && components != 4) {
    problem = "JPEG 2000 codestream must have 3 or 4 components, has " + std::to_string(components);
    return std::nullopt;
  }
  for (std::uint32_t c = 0; c < components; ++c) {
    // The low seven bits hold the depth less one and the top bit marks signed samples, so 0x07 and
    // 0x87 both mean 8 bits.
    const unsigned bits = (b[csiz_at + 2 + 3 * c] & 0x7F) + 1u;
    if (bits > 16) {
      problem = "JPEG 2000 component " + std::to_string(c) + " must have at most 16 bits, has " + std::to_string(bits);
      return std::nullopt;
    }
  }
  const std::uint32_t x = big_32(b, 8), y = big_32(b, 12), x0 = big_32(b, 16), y0 = big_32(b, 20);
  // Must come before the subtractions below: the values are unsigned, and an offset beyond the
  // size would wrap to a huge width.
  if (x0 >= x || y0 >= y) {
    problem = "JPEG 2000 image area is empty (Xsiz " + std::to_string(x) + ", XOsiz " + std::to_string(x0) + ", Ysiz " +
              std::to_string(y) + ", YOsiz " + std::to_string(y0) + ")";
    return std::nullopt;
  }
  // One tile, as the build's encoder writes it: a header may declare a tile a pixel, and the
  // decoder makes each tile's working state before it reads any.
  const std::uint32_t tile_x0 = big_32(b, 32), tile_y0 = big_32(b, 36);
  // Held in 64 bits so that offset plus size cannot wrap: a tile of 0xFFFFFFFF at offset 1 would
  // otherwise seem to end at 0.
  const std::uint64_t tile_width = big_32(b, 24), tile_height = big_32(b, 28);
  // The first tile has to begin at or before the image's corner and reach its far edges. For an
  // image 800 wide at offset 0, a tile of 800 passes and one of 400 is refused.
  if (tile_x0 > x0 || tile_y0 > y0 || tile_x0 + tile_width < x || tile_y0 + tile_height < y) {
    problem = "JPEG 2000 codestream must be one tile, has tiles of " +
              size_text(static_cast<std::int64_t>(tile_width), static_cast<std::int64_t>(tile_height)) + " over " +
              size_text(x - x0, y - y0);
    return std::nullopt;
  }
  return PictureSize{static_cast<int>(x - x0), static_cast<int>(y - y0)};
}

// The caller has matched the signature, so reading starts at byte 8. The 24 bytes required reach
// to the end of the height.
std::optional<PictureSize> png_size(Bytes b, std::string& problem) {
  // The signature, then IHDR's length and type, then width and height.
  if (b.size() < 24 || big_32(b, 8) != 13 ||
      !starts_with(b.subspan(12), std::array<std::uint8_t, 4>{'I', 'H', 'D', 'R'})) {
    problem = "PNG file does not begin with an IHDR chunk";
    return std::nullopt;
  }
  const std::uint32_t w = big_32(b, 16), h = big_32(b, 20);
  // The upper limit is the largest value an int holds, so the conversions below keep the size
  // exactly.
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
    problem = "PNG size " + size_text(w, h) + " is not valid";
    return std::nullopt;
  }
  return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<PictureSize> bmp_size(Bytes b, std::string& problem) {
  // The furthest field read below is the bit count at bytes 28 and 29.
  if (b.size() < 30) {
    problem = "BMP file ends inside its header (" + std::to_string(b.size()) + " bytes)";
    return std::nullopt;
  }
  // This length, behind the 14-byte file header, tells which layout follows and so where the sizes
  // and the bit count lie.
  const std::uint32_t header = little_32(b, 14);
  std::int64_t w = 0, h = 0;
  std::uint32_t bits = 0;
  if (header == 12) {  // the old core header: 16-bit sizes
    w = little_16(b, 18);
    h = little_16(b, 20);
    bits = little_16(b, 24);
  } else if (header >= 40) {
    // Through int32_t the stored sign survives: a height of -600 becomes 600 below, while a
    // negative width stays negative and is refused.
    w = static_cast<std::int32_t>(little_32(b, 18));
    h = static_cast<std::int32_t>(little_32(b, 22));
    bits = little_16(b, 28);
  } else {
    problem = "BMP header size " + std::to_string(header) + " is not one the loader reads";
    return std::nullopt;
  }
  if (h < 0) h = -h;  // a negative height marks a top-down picture
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    problem = "BMP must have 1, 4, 8, 16, 24 or 32 bits per pixel, has " + std::to_string(bits);
    return std::nullopt;
  }
  if (w <= 0 || h <= 0) {
    problem = "BMP size " + size_text(w, h) + " is not valid";
    return std::nullopt;
  }
  return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

// Ends the messages that say what a file must be, as in "begins 47 49 46 38". Four chars hold the
// longest piece: a space, two digits and the terminator.
std::string hex_start(Bytes b) {
  std::string text;
  for (std::size_t i = 0; i < b.size() && i < 4; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", b[i]);
    text += hex;
  }
  return text.empty() ? "is empty" : "begins " + text;
}

}  // namespace

// Walks from chunk to chunk by their lengths. An empty `problem` means that IEND was reached;
// otherwise the list holds the chunks found before the trouble. The CRC is stepped over without
// being compared.
PngChunkList read_png_chunks(Bytes b) {
  PngChunkList list;
  // The signature is taken as checked by the caller. Input of eight bytes or fewer skips the loop
  // and is reported as having no IEND.
  std::size_t at = png_signature.size();
  while (at < b.size()) {
    // A chunk takes at least 12 bytes: four each for length, type and CRC.
    if (b.size() - at < 12) {
      list.problem = "ends inside a chunk header at byte " + std::to_string(at);
      return list;
    }
    const std::uint32_t length = big_32(b, at);
    // The claim is compared with what remains, which the test above keeps from going below zero.
    // Adding 12 to the length could wrap where size_t has 32 bits. With 100 bytes left, a chunk
    // may hold up to 88.
    if (length > b.size() - at - 12) {
      list.problem = "chunk at byte " + std::to_string(at) + " claims " + std::to_string(length) +
                     " bytes, runs past the end of the file";
      return list;
    }
    PngChunk c;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint8_t ch = b[at + 4 + i];
      // Replacing unprintable bytes keeps the messages readable, and such a type cannot pass for
      // one of the expected names.
      c.type += (ch >= 0x20 && ch < 0x7F) ? static_cast<char>(ch) : '?';
    }
    // A view into `b`, not a copy, so the list must not outlive the file's bytes.
    c.data = b.subspan(at + 8, length);
    list.chunks.push_back(c);
    // An IHDR at byte 8 with 13 bytes of data puts the next chunk at 8 + 12 + 13 = 33.
    at += 12 + length;
    // Whatever follows IEND is counted but not parsed; the caller decides whether it may be there.
    if (c.type == "IEND") {
      list.trailing = b.size() - at;
      return list;
    }
  }
  // Reached when the bytes end exactly between two chunks.
  list.problem = "has no IEND chunk";
  return list;
}

// The first bytes, not a file name, choose the format. Afterwards either `size` is set or
// `problem` says why not.
BackgroundHeader read_background_header(Bytes b) {
  static constexpr std::array<std::uint8_t, 4> j2k = {0xFF, 0x4F, 0xFF, 0x51};
  BackgroundHeader header;
  if (b.size() > 4 && starts_with(b, j2k)) {
    header.size = j2k_size(b, header.problem);
  } else if (starts_with(b, png_signature)) {
    header.size = png_size(b, header.problem);
  } else if (b.size() >= 10 && b[0] == 'B' && b[1] == 'M' && little_16(b, 6) == 0 && little_16(b, 8) == 0) {
    // Reached when the four reserved bytes after the file size are zero as well, so text that
    // merely starts with "BM" is not taken for a picture.
    header.size = bmp_size(b, header.problem);
  } else {
    header.problem = "must be a JPEG 2000 codestream (FF 4F FF 51), a PNG or a BMP file, " + hex_start(b);
  }
  return header;
}

// An empty result means the rule is kept. A negative length that a caller converted to size_t
// arrives as a huge number and is refused with the rest.
std::optional<std::string> block_payload_problem(std::string_view what, std::size_t size) {
  if (size >= 1 && size <= data_block_max_payload) return std::nullopt;
  return std::string(what) + " must be 1 to " + std::to_string(data_block_max_payload) + " bytes, is " +
         std::to_string(size);
}

std::optional<std::string> module_length_problem(std::size_t size) {
  if (size >= 1 && size <= module_max_length) return std::nullopt;
  return "the module must be 1 to " + std::to_string(module_max_length) + " bytes unpacked, is " + std::to_string(size);
}

// The header's own problem text lacks its subject, so it is joined to "the background" here. The
// size must match exactly; a smaller picture is refused as well.
std::optional<std::string> background_problem(Bytes bytes) {
  const BackgroundHeader header = read_background_header(bytes);
  if (!header.size) return "the background " + header.problem;
  if (header.size->width != background_width || header.size->height != background_height)
    return "the background must be " + size_text(background_width, background_height) + ", is " +
           size_text(header.size->width, header.size->height);
  return std::nullopt;
}

// Goes from signature to chunk list to IHDR fields, each step relying on the one before, and
// returns the first fault it meets.
std::optional<std::string> plain_png_problem(Bytes b, const PngRule& rule) {
  const std::string what(rule.what);
  if (!starts_with(b, png_signature)) return what + " must be a PNG file, " + hex_start(b);
  const PngChunkList list = read_png_chunks(b);
  if (!list.problem.empty()) return what + " is damaged: " + list.problem;
  // An exact match of number, order and names: a PNG with its pixels split over two IDAT chunks is
  // refused too. It also guarantees that chunks[0] exists and is the IHDR.
  if (chunk_names(list.chunks) != "IHDR, IDAT, IEND")
    return what + " must hold exactly the chunks IHDR, IDAT, IEND, holds " + chunk_names(list.chunks);
  if (list.trailing != 0) return what + " must end with IEND, has " + std::to_string(list.trailing) + " bytes after it";
  const Bytes ihdr = list.chunks[0].data;
  // With 13 bytes certain, the reads up to index 12 below stay inside the chunk.
  if (ihdr.size() != 13) return what + " has an IHDR of " + std::to_string(ihdr.size()) + " bytes, not 13";
  // In 64 bits a width of 0x80000000 or more stays positive and fails the size test instead of
  // turning negative.
  const std::int64_t width = big_32(ihdr, 0), height = big_32(ihdr, 4);
  const int depth = ihdr[8], colour = ihdr[9], interlace = ihdr[12];
  if (depth != 8) return what + " must be 8 bits per channel, is " + std::to_string(depth);
  if (colour != 2) return what + " must be colour type 2 (RGB), is colour type " + std::to_string(colour);
  if (interlace != 0) return what + " must not be interlaced, has interlace method " + std::to_string(interlace);
  // A max_side of 0 means the rule demands one exact size; otherwise either side may be anything
  // from 1 to max_side, square or not.
  if (rule.max_side == 0) {
    if (width != rule.width || height != rule.height)
      return what + " must be " + size_text(rule.width, rule.height) + ", is " + size_text(width, height);
  } else if (width < 1 || height < 1 || width > rule.max_side || height > rule.max_side) {
    return what + " must be 1 x 1 to " + size_text(rule.max_side, rule.max_side) + ", is " + size_text(width, height);
  }
  return std::nullopt;
}

// Compares counts with limits derived from the room and measures no glyphs. The byte limit comes
// first, which bounds the decoding that follows. An empty word passes the UTF-8 check, having
// nothing to decode.
std::optional<std::string> word_bounds_problem(std::string_view word, int room) {
  const std::string holds = " its room of " + std::to_string(room) + " pixels holds";
  if (word.size() > word_max_bytes(room))
    return "is " + std::to_string(word.size()) + " bytes long, more than the " + std::to_string(word_max_bytes(room)) +
           holds;
  // Counts characters while `at` moves by bytes: "é" adds one character and two bytes. A line feed
  // counts as a character too.
  std::size_t characters = 0;
  for (std::size_t at = 0; at < word.size(); ++characters) {
    const Utf8Char c = utf8_next(word, at);
    if (!c.valid) return "is not UTF-8: byte " + std::to_string(at) + " starts no UTF-8 character";
    at += c.length;
  }
  if (characters > word_max_characters(room))
    return "is " + std::to_string(characters) + " characters long, more than the " +
           std::to_string(word_max_characters(room)) + holds;
  return std::nullopt;
}
