// The card maker's program: the build step (assets/embed) in the maker page, over a folder in the
// page's memory file system. The page writes the person's files into /card under the names a card
// folder takes (flakes.png, banner.png, words.txt, picture.*, music.*); the program checks and lays
// out that folder as `snowcard_embed --folder /card --common /common` does, and writes the card into
// the slot of the card page and of the Windows program it carries. Each call answers with JSON:
// {"errors": [...], "notes": [...]} in the build step's own words, the folder's name left out.
//   /common         the common folder (background.j2k, music.mod, icon.png)
//   /sets/a, /sets/b  the standard cards' flakes.png and banner.png
//   /maker/card.html, /maker/card.exe  the page a card is written into (its data area empty) and
//                   card A's Windows program, slots empty
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "assets/card_layout.h"
#include "assets/card_slot.h"
#include "assets/data_block.h"
#include "assets/embed/card_folder.h"
#include "assets/embed/card_source.h"
#include "assets/embed/files.h"
#include "assets/embed/page_slot_fill.h"
#include "assets/embed/program_slot_fill.h"
#include "assets/embed/words_file.h"
#include "runtime/data.h"
#include "runtime/image.h"
#include "runtime/picture.h"
#include "runtime/platform/embedded_font.h"

namespace {

constexpr std::string_view card_folder = "/card/";
constexpr std::string_view common_folder = "/common/";

std::string answer;                // the last call's JSON, read by the page
std::vector<std::uint8_t> slot;    // the card that last passed every rule
std::vector<std::uint8_t> output;  // the last page or program written
std::vector<std::uint8_t> preview_rgba;  // the background the card shows, for the page's canvas
int preview_width = 0;
int preview_height = 0;

std::string json_text(std::string_view text) {
  std::string s = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      s += escaped;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

// A line of the build step with the folders' names taken out: "picture.jpg: ..." as the person's
// file is known to them, "music.mod: ..." for the carol they keep.
std::string without_folder(std::string line) {
  for (const std::string_view folder : {card_folder, common_folder})
    for (std::size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at))
      line.erase(at, folder.size());
  const std::string_view folder = card_folder.substr(0, card_folder.size() - 1);
  if (line.starts_with(folder) && line.size() > folder.size() && line[folder.size()] == ':')
    line.replace(0, folder.size(), "the card");
  return line;
}

std::string json_lines(const std::vector<std::string>& lines) {
  std::string s = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "," : "") + json_text(without_folder(lines[i]));
  return s + "]";
}

const char* reply(const std::vector<std::string>& errors, const std::vector<std::string>& notes,
                  std::string_view extra = {}) {
  answer = "{\"errors\":" + json_lines(errors) + ",\"notes\":" + json_lines(notes);
  answer += extra;
  answer += "}";
  return answer.c_str();
}

// The face the saved card draws its words in: the page and the Windows program carry it.
std::vector<WordsFace> carried_face() {
  std::vector<WordsFace> faces(1);
  faces[0].name = "the carried " + std::string(platform::embedded_font_family);
  faces[0].face.emplace();
  platform::embedded_font_face(*faces[0].face);
  return faces;
}

// The background as the card decodes it from the slot's data area.
void decode_preview() {
  preview_rgba.clear();
  preview_rgba.shrink_to_fit();
  preview_width = preview_height = 0;
  CardData data;
  std::string why;
  if (!card_slot_read(slot, data, why)) return;
  data_set_area(data.area);
  const std::vector<std::uint8_t> codestream = data_block_copy(data.background_block, data.background_length);
  data_set_area({});
  Image picture;
  if (codestream.empty() || !picture_decode(codestream, picture)) return;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  preview_rgba.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    preview_rgba[i * 4 + 0] = picture.rgb[i * 3 + 0];
    preview_rgba[i * 4 + 1] = picture.rgb[i * 3 + 1];
    preview_rgba[i * 4 + 2] = picture.rgb[i * 3 + 2];
    preview_rgba[i * 4 + 3] = 255;
  }
  preview_width = picture.width;
  preview_height = picture.height;
}

}  // namespace

extern "C" {

// The two words as the person types them, checked as words.txt is, in the face the card draws.
EMSCRIPTEN_KEEPALIVE const char* maker_words(const char* odd, const char* even) {
  const std::string file = std::string(odd) + "\n" + even + "\n";
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  const WordsCheck check = check_words_file("words.txt", bytes, carried_face());
  return reply(check.errors, check.words ? std::vector<std::string>{check.note} : std::vector<std::string>{});
}

// The standard words, as the fields first show them: {"odd": ..., "even": ...}.
EMSCRIPTEN_KEEPALIVE const char* maker_standard_words() {
  answer = "{\"odd\":" + json_text(standard_odd_word) + ",\"even\":" + json_text(standard_even_word) + "}";
  return answer.c_str();
}

// The folder /card as the build step makes it into a card: every rule it breaks, or what was made
// of its files; on success the card is kept for the saves and its background for the page.
EMSCRIPTEN_KEEPALIVE const char* maker_card() {
  slot.clear();
  const FolderRead folder = read_card_folder(std::string(card_folder), std::string(common_folder));
  if (!folder.errors.empty()) {
    decode_preview();
    return reply(folder.errors, {});
  }
  const EmbedResult result = embed_card(folder.files, carried_face());
  if (result.errors.empty()) slot = result.slot;
  decode_preview();
  return reply(result.errors, result.notes);
}

// The kept card's background, 800 x 600 RGBA, or null when there is none.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* maker_preview() { return preview_rgba.empty() ? nullptr : preview_rgba.data(); }
EMSCRIPTEN_KEEPALIVE int maker_preview_width() { return preview_width; }
EMSCRIPTEN_KEEPALIVE int maker_preview_height() { return preview_height; }

// Writes the kept card into the carried page ("html") or Windows program ("exe"); the bytes are
// then at maker_output() for maker_output_size() bytes. Errors when no card passed its rules.
EMSCRIPTEN_KEEPALIVE const char* maker_save(const char* kind) {
  output.clear();
  if (slot.empty()) return reply({"the card has a field that breaks a rule: it is not saved"}, {});
  const std::string what(kind);
  auto read = read_file_whole(what == "exe" ? "/maker/card.exe" : "/maker/card.html");
  if (!read) return reply({"the maker carries no card " + what + " to write into"}, {});
  std::vector<std::uint8_t>& carried = *read;
  std::string why;
  if (what == "exe") {
    if (!program_slot_fill(carried, slot, why)) return reply({"the Windows program: " + why}, {});
    output = std::move(carried);
  } else {
    std::string page(carried.begin(), carried.end());
    if (!page_slot_fill(page, slot, why)) return reply({"the card page: " + why}, {});
    output.assign(page.begin(), page.end());
  }
  return reply({}, {});
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* maker_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE int maker_output_size() { return static_cast<int>(output.size()); }

}  // extern "C"

int main() {
  picture_register_j2k();
  return 0;
}
