// A card's data as slot bytes: written behind the marker with its figures, and read back with
// every figure held to the bytes there and to the build step's rules.
#include "assets/card_slot.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <tuple>

#include "assets/card_slot_rules.h"
#include "assets/data_block.h"
#include "runtime/log.h"

namespace {

// The figures in their order after the marker.
enum Figure {
  // A figure's place in this list is both its index in the arrays below and its place in the
  // bytes: figure k lies at 16 + 4k, so background_block, number 3, fills bytes 28 to 31. Moving
  // or inserting a name changes the format for cards already written.
  area_length,
  odd_word_length,
  even_word_length,
  background_block,
  music_block,
  flake_sheet,
  banner_image,
  icon_image,
  background_length,
  music_packed_length,
  module_length,
  flake_sheet_length,
  banner_length,
  icon_length,
  odd_word_points,
  even_word_points,
  figure_count
};
// The header is 16 + 16 * 4 = 80 bytes. A figure added above without raising the count in
// card_slot.h stops the build here, before words and area could be sought at the wrong offset.
static_assert(card_slot_header_size == card_slot_marker_size + figure_count * 4);

// Low byte first, whatever the machine's own order: 800 (0x320) goes out as 20 03 00 00. Bits
// above the low 32 are dropped.
void put32(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Does no bounds check, so the caller must know that four bytes lie at `at`. Widening before the
// shift keeps a top byte of 0x80 or more out of an int's sign bit.
std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The first rule of the build step's that `d` breaks, once its figures are known to fit its bytes:
// what the build writes, the reader takes, and nothing else (no picture larger than its rules, no
// word longer than its room holds), before any pixel is decoded or any word measured.
std::optional<std::string> broken_rule(const CardData& d) {
  // The payload lengths are judged before background_problem reads through one of them. The module
  // is held to its packed and unpacked lengths alone; its content is not looked at here.
  if (auto problem = block_payload_problem("the background", static_cast<std::size_t>(d.background_length)))
    return problem;
  if (auto problem = block_payload_problem("the packed module", static_cast<std::size_t>(d.music_packed_length)))
    return problem;
  if (auto problem = module_length_problem(static_cast<std::size_t>(d.module_length))) return problem;
  if (auto problem = background_problem(data_block_payload(d.area, d.background_block, d.background_length)))
    return problem;
  // subspan does not check its range, so these offsets and lengths must already have passed the
  // area test in card_slot_read.
  for (const auto& [offset, length, rule] :
       {std::tuple{d.flake_sheet, d.flake_sheet_length, flake_sheet_rule},
        std::tuple{d.banner_image, d.banner_length, banner_rule}, std::tuple{d.icon_image, d.icon_length, icon_rule}}) {
    if (auto problem = plain_png_problem(d.area.subspan(offset, length), rule)) return problem;
  }
  // word_bounds_problem returns a sentence without its subject ("is 90 bytes long, ..."), which
  // the prefix supplies.
  if (auto problem = word_bounds_problem(d.odd_word, odd_word_width)) return "the odd-row word " + *problem;
  if (auto problem = word_bounds_problem(d.even_word, even_word_width)) return "the even-row word " + *problem;
  return std::nullopt;
}

// A slot that holds card data (its marker there) but is refused says why under the diagnostic
// channel: the card then shows the card it was built with.
void note_refused(std::span<const std::uint8_t> slot, const std::string& why) {
  // The size test comes first so that memcmp stays within the slot. Bytes without the marker count
  // as no card at all and pass in silence.
  if (slot.size() >= card_slot_marker_size && std::memcmp(slot.data(), card_slot_marker, card_slot_marker_size) == 0)
    log_failure("slot: the card data is refused, the card built in shows", why);
}

}  // namespace

// The inverse of card_slot_read, but without its checks: figures are written as given, and a bad
// one shows up when the bytes are read back. With the standard words of 6 and 12 bytes, the words
// start at 80 and 86 and the area at 98.
std::vector<std::uint8_t> card_slot_bytes(const CardData& data) {
  std::uint64_t figures[figure_count] = {};
  figures[area_length] = data.area.size();
  figures[odd_word_length] = data.odd_word.size();
  figures[even_word_length] = data.even_word.size();
  figures[background_block] = data.background_block;
  figures[music_block] = data.music_block;
  figures[flake_sheet] = data.flake_sheet;
  figures[banner_image] = data.banner_image;
  figures[icon_image] = data.icon_image;
  figures[background_length] = static_cast<std::uint32_t>(data.background_length);
  figures[music_packed_length] = static_cast<std::uint32_t>(data.music_packed_length);
  figures[module_length] = static_cast<std::uint32_t>(data.module_length);
  figures[flake_sheet_length] = data.flake_sheet_length;
  figures[banner_length] = data.banner_length;
  figures[icon_length] = data.icon_length;
  figures[odd_word_points] = static_cast<std::uint32_t>(data.odd_word_points);
  figures[even_word_points] = static_cast<std::uint32_t>(data.even_word_points);
  std::vector<std::uint8_t> out(card_slot_marker, card_slot_marker + card_slot_marker_size);
  // The array is written in index order, so the order of the enum, not of the assignments above,
  // decides the format.
  for (const std::uint64_t f : figures) put32(out, f);
  // The words are written without terminators or padding. The reader finds where one ends and the
  // next begins from the length figures, so these three inserts must keep the order it adds them
  // up in.
  out.insert(out.end(), data.odd_word.begin(), data.odd_word.end());
  out.insert(out.end(), data.even_word.begin(), data.even_word.end());
  out.insert(out.end(), data.area.begin(), data.area.end());
  return out;
}

// Checks run from the outside in, since each relies on the one before: marker and header, total
// length, each figure's range, and last the build's rules, which cut pieces out of the area by
// those figures. The result is gathered in a local `d` and copied out at the end, so a refusal at
// any point leaves `data` as it was.
bool card_slot_read(std::span<const std::uint8_t> slot, CardData& data, std::string& why) {
  // Passing this also covers the get32 calls below, which read up to byte 79.
  if (slot.size() < card_slot_header_size || std::memcmp(slot.data(), card_slot_marker, card_slot_marker_size) != 0) {
    why = "no card data: the bytes do not begin with the marker and its figures";
    return false;
  }
  std::uint64_t f[figure_count];
  for (int i = 0; i < figure_count; ++i) f[i] = get32(slot, card_slot_marker_size + 4 * static_cast<std::size_t>(i));
  // Summed in 64 bits: three lengths near 4 GiB would wrap in 32 bits and come out small enough to
  // pass.
  const std::uint64_t total = card_slot_header_size + f[odd_word_length] + f[even_word_length] + f[area_length];
  if (total > slot.size()) {
    why = "the card data ends before its figures say: " + std::to_string(total) + " bytes, " +
          std::to_string(slot.size()) + " there";
    return false;
  }
  // A block starts in the area (the data cursor stops at its end); a file lies wholly in it.
  const std::uint64_t area = f[area_length];
  for (const Figure block : {background_block, music_block}) {
    // With an empty area even offset 0 is refused, so a card without data does not get past this
    // point.
    if (f[block] >= area) {
      why = "a data block starts at " + std::to_string(f[block]) + ", outside the area of " + std::to_string(area);
      return false;
    }
  }
  for (const auto& [offset, length] : {std::pair{flake_sheet, flake_sheet_length},
                                       std::pair{banner_image, banner_length}, std::pair{icon_image, icon_length}}) {
    // The first test keeps the subtraction in the second from going below zero, and no sum is
    // formed that could wrap. In an area of 1000, a file of 20 bytes at 990 is refused, as 20 >
    // 10. A file of no bytes at the area's very end passes here and is refused later as not being
    // a PNG.
    if (f[offset] > area || f[length] > area - f[offset]) {
      why = "a file of " + std::to_string(f[length]) + " bytes at " + std::to_string(f[offset]) +
            " lies outside the area of " + std::to_string(area);
      return false;
    }
  }
  // Each payload is decoded into (or unpacked into, or read from) a buffer of the block size.
  for (const Figure length : {background_length, music_packed_length, module_length}) {
    if (f[length] < 1 || f[length] > static_cast<std::uint64_t>(data_block_buffer_size)) {
      why = "a payload of " + std::to_string(f[length]) + " bytes, where 1 to " +
            std::to_string(data_block_buffer_size) + " fit its buffer";
      return false;
    }
  }
  for (const Figure points : {odd_word_points, even_word_points}) {
    // An empty word needs a size from 27 to 50 too; its figure is not skipped.
    if (f[points] < word_two_line_smallest_points || f[points] > word_font_points) {
      why = "a word size of " + std::to_string(f[points]) + " points, where the card's are " +
            std::to_string(word_two_line_smallest_points) + " to " + std::to_string(word_font_points);
      return false;
    }
  }
  // The words stay where they are in the slot and are viewed as char, not copied.
  const auto* text = reinterpret_cast<const char*>(slot.data() + card_slot_header_size);
  CardData d;
  d.odd_word = std::string_view(text, f[odd_word_length]);
  d.even_word = std::string_view(text + f[odd_word_length], f[even_word_length]);
  // A word is set on one line or two: a sprite of more would reach into the picture's middle.
  for (const std::string_view word : {d.odd_word, d.even_word}) {
    // Counts line feeds, one fewer than the lines: "Merry\nChristmas" has one and passes, a second
    // one is refused.
    if (std::count(word.begin(), word.end(), '\n') > 1) {
      why = "a word of " + std::to_string(std::count(word.begin(), word.end(), '\n') + 1) +
            " lines, where the card sets one or two";
      return false;
    }
  }
  // The total checked above guarantees this range. Cutting it to the area's own length leaves a
  // slot's unused rest out.
  d.area = slot.subspan(card_slot_header_size + f[odd_word_length] + f[even_word_length], area);
  d.background_block = f[background_block];
  d.music_block = f[music_block];
  d.flake_sheet = f[flake_sheet];
  d.banner_image = f[banner_image];
  d.icon_image = f[icon_image];
  d.background_length = static_cast<int>(f[background_length]);
  d.music_packed_length = static_cast<int>(f[music_packed_length]);
  d.module_length = static_cast<int>(f[module_length]);
  d.flake_sheet_length = f[flake_sheet_length];
  d.banner_length = f[banner_length];
  d.icon_length = f[icon_length];
  d.odd_word_points = static_cast<int>(f[odd_word_points]);
  d.even_word_points = static_cast<int>(f[even_word_points]);
  // The rules build strings and a chunk list. Running out of memory there becomes an ordinary
  // refusal, so the caller falls back to the compiled card.
  try {
    if (auto problem = broken_rule(d)) {
      why = *problem;
      return false;
    }
  } catch (const std::bad_alloc&) {
    why = "no memory to read the card data";
    return false;
  }
  data = d;
  return true;
}

// Starts from a copy of `compiled`, which card_slot_read replaces only on success. After a success
// the result points into `slot`, which must then stay in place and unchanged.
CardData program_card_data(std::span<const std::uint8_t> slot, const CardData& compiled) {
  CardData data = compiled;
  std::string why;
  // Catches a slot with nothing after its marker, and one shorter than the marker, for which the
  // subspan below would be out of range.
  if (slot.size() <= program_slot_marker_size) return data;
  const std::span<const std::uint8_t> card = slot.subspan(program_slot_marker_size);
  if (!card_slot_read(card, data, why)) note_refused(card, why);
  return data;
}

namespace {

// The position of a character is its 6-bit value. text_digit_value is the reverse mapping and must
// agree with it.
constexpr char text_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 'a' gives 26 and '0' gives 52. White space and '=' give -1 like any other stranger, so the
// decoder deals with them before it asks.
int text_digit_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A character as a message names it: itself where it prints, else its code.
std::string named(char c) {
  // Through unsigned char, a byte above 0x7F is named by its code, such as 195, and not by a
  // negative number. A space is named as code 32.
  const auto code = static_cast<unsigned char>(c);
  if (code > ' ' && code < 0x7F) return std::string("'") + c + "'";
  return "code " + std::to_string(code);
}

}  // namespace

// Three bytes form a 24-bit group, cut from the top into four 6-bit digits. The single byte 0x4D
// gives the group 0x4D0000, digits 19 and 16, and the text "TQ==".
std::string card_slot_text(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Four characters for each group of three bytes begun: 4 bytes need (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (n > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (n > 2) group |= bytes[i + 2];
    // n bytes fill n + 1 digits, the last partly with zero bits; the remaining places become '='.
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? text_digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// Gathers four digits into a 24-bit group and then emits its bytes. The output is built aside and
// moved into `bytes` once the whole text has proved good.
bool card_slot_from_text(std::string_view text, std::vector<std::uint8_t>& bytes, std::string& why) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int digits = 0;  // in the group so far, its '=' counted
  // Not reset between groups, unlike `digits`: once a '=' has been seen, a further digit is
  // refused, and so is a new group beginning with '='. Two encoded texts joined together therefore
  // fail.
  int padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // Stays 0 for a '=', which thus shifts six zero bits into the group.
    int value = 0;
    if (c == '=') {
      // Only a group's third and fourth places can be padding.
      if (digits < 2) {
        why = "the slot text has a '=' at character " + std::to_string(i) + ", inside a group of four";
        return false;
      }
      ++padding;
    } else if ((value = text_digit_value(c)) < 0 || padding > 0) {
      why = "the slot text has " + named(c) + " at character " + std::to_string(i) +
            (value < 0 ? ", not a base64 digit" : ", after its end ('=')");
      return false;
    }
    group = group << 6 | static_cast<std::uint32_t>(value);
    if (++digits < 4) continue;
    // Padding can fill just the last two places, so a group yields one to three bytes.
    const int count = 3 - padding;
    // "TR==" gives the group 0x4D1000, whose low 16 bits are not zero, so it is refused, though it
    // would yield the same byte as "TQ==". Without padding the mask is 0 and the test passes.
    if ((group & ((1u << (8 * padding)) - 1)) != 0) {
      why = "the slot text's last group has bits set beyond its " + std::to_string(count) + " bytes";
      return false;
    }
    for (int k = 0; k < count; ++k) out.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
    group = 0;
    digits = 0;
  }
  // Text that is empty or all white space ends with no group begun and decodes, successfully, to
  // no bytes.
  if (digits != 0) {
    why = "the slot text ends inside a group of four, " + std::to_string(digits) + " in";
    return false;
  }
  bytes = std::move(out);
  return true;
}

// Decodes first, then reads the card out of `bytes`, so a card that reads points into that vector:
// changing it afterwards would leave the area and words dangling.
CardData page_card_data(std::string_view text, std::vector<std::uint8_t>& bytes, const CardData& compiled) {
  CardData data = compiled;
  std::string why;
  bool read = false;
  if (!card_slot_from_text(text, bytes, why)) {
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos)
      log_failure("slot: the card data is refused, the card built in shows", why);
  } else if (!(read = card_slot_read(bytes, data, why))) {
    // An empty page slot arrives here with no bytes and so no marker, and note_refused logs
    // nothing for it.
    note_refused(bytes, why);
  }
  // Without a card read, the result still refers to the compiled data and nothing points into
  // `bytes`, so a refused card's memory can be given back.
  if (!read) {
    bytes.clear();
    bytes.shrink_to_fit();
  }
  return data;
}
