// The card maker's program: the build step (assets/embed) in the maker page, run in the page's
// worker. Each field of the card is checked alone when it changes, and what the build step made
// of it is kept: the words, the picture (converted once, when it is chosen), the tune, the flakes
// and the banner. The card is laid out from the kept parts when every field passes. The page
// writes a chosen file into the memory file system and passes its path and the name the person
// knows it by; every line names that name.
// Each call answers with JSON: {"errors": [...], "notes": [...]}, each message
// {"field": "picture", "said": a sentence for the person, "details": the build step's exact line}.
//   /common         the common folder (background.j2k, music.mod, icon.png)
//   /sets/a, /sets/b  the standard cards' flakes.png and banner.png
//   /maker/card.html, /maker/card.exe  the page a card is written into (its data area empty) and
//                   card A's Windows program, slots empty
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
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
#include "runtime/packer.h"
#include "runtime/picture.h"
#include "runtime/platform/embedded_font.h"

namespace {

constexpr std::string_view common_folder = "/common/";

std::string answer;                // the last call's JSON, read by the page
std::vector<std::uint8_t> slot;    // the card last laid out from fields that all pass
std::vector<std::uint8_t> output;  // the last page or program written
std::vector<std::uint8_t> preview_rgba;  // the picture the card shows, for the page's canvas
int preview_width = 0;
int preview_height = 0;

// What the build step last made of each field.
struct Kept {
  std::optional<AssetFile> words;  // a card's own words; none for the standard ones
  WordsMade words_made;
  AssetFile background;
  BackgroundMade background_made;
  AssetFile module;
  TuneMade tune_made;
  AssetFile flakes, banner;
  PartCheck flakes_made, banner_made;
} kept;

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

std::string json_messages(const std::vector<CardMessage>& messages) {
  std::string s = "[";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const CardMessage& m = messages[i];
    s += std::string(i ? "," : "") + "{\"field\":" + json_text(card_part_name(m.part)) +
         ",\"said\":" + json_text(m.said) + ",\"details\":" + json_text(m.details) + "}";
  }
  return s + "]";
}

const char* reply(const PartCheck& check, std::string_view extra = {}) {
  answer = "{\"errors\":" + json_messages(check.errors) + ",\"notes\":" + json_messages(check.notes);
  answer += extra;
  answer += "}";
  return answer.c_str();
}

const char* refuse(CardPart part, const std::string& said, const std::string& details) {
  PartCheck check;
  check.errors.push_back({part, said, details});
  return reply(check);
}

// A carried face unpacked, so that the font service need not unpack it again; left packed when
// it cannot be.
platform::FontFace unpacked_face(platform::FontFace packed) {
  std::vector<std::uint8_t> bytes(packed.unpacked_size);
  packer_init();
  packer_register_lzma();
  const int size = static_cast<int>(bytes.size());
  const bool whole = unpack_memory(packed.bytes.data(), static_cast<int>(packed.bytes.size()), bytes.data(), size,
                                   packer_lzma) == size;
  packer_release();
  if (whole) {
    packed.bytes = std::move(bytes);
    packed.packed = false;
    packed.unpacked_size = 0;
  }
  return packed;
}

// The faces the saved card draws its words in, as the page and the Windows program carry them
// (the serif face, and the symbol face for what it lacks), unpacked once: each keystroke measures
// the words, not the faces.
const std::vector<WordsFace>& carried_face() {
  static const std::vector<WordsFace> faces = [] {
    std::vector<WordsFace> made(1);
    made[0].name = "the carried " + std::string(platform::embedded_font_family);
    platform::FontFace packed;
    platform::embedded_font_face(packed);
    made[0].face = unpacked_face(std::move(packed));
    if (platform::embedded_symbol_font_face(packed)) made[0].symbols = unpacked_face(std::move(packed));
    return made;
  }();
  return faces;
}

// A file the page wrote, named as the person knows it; empty bytes when it cannot be read.
AssetFile chosen_file(const char* path, const char* name) {
  AssetFile file{name, {}};
  if (auto bytes = read_file_whole(path)) file.bytes = std::move(*bytes);
  return file;
}

bool read_common(const char* file, AssetFile& into) {
  const std::string path = std::string(common_folder) + file;
  into = chosen_file(path.c_str(), path.c_str());
  return !into.bytes.empty();
}

// The background as the card decodes it, for the page's canvas.
void decode_preview(const AssetFile& background) {
  preview_rgba.clear();
  preview_rgba.shrink_to_fit();
  preview_width = preview_height = 0;
  Image picture;
  if (background.bytes.empty() || !picture_decode(background.bytes, picture)) return;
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

// The file a person chose for `part` refused by its name, before anything reads it.
bool refused_by_name(CardPart part, const std::string& name, PartCheck& into) {
  const std::string ext = lower_extension(name);
  for (const std::string& fits : own_file_extensions(part))
    if (ext == fits) return false;
  into.errors.push_back(own_file_refusal(part, name));
  return true;
}

bool passes(const PartCheck& check) { return check.errors.empty(); }

}  // namespace

extern "C" {

// The two lines as the person types them, checked as a words file is, in the face the card draws.
// The standard words are kept as the standard card has them.
EMSCRIPTEN_KEEPALIVE const char* maker_words(const char* odd, const char* even) {
  const std::string text = std::string(odd) + "\n" + even + "\n";
  kept.words = AssetFile{"words.txt", std::vector<std::uint8_t>(text.begin(), text.end())};
  kept.words_made = check_card_words(*kept.words, carried_face());
  if (std::string_view(odd) == standard_odd_word && std::string_view(even) == standard_even_word) kept.words.reset();
  return reply(kept.words_made);
}

// The file name the maker offers for a card whose first line is `odd` (no extension).
EMSCRIPTEN_KEEPALIVE const char* maker_file_name(const char* odd) {
  answer = words_file_name(odd);
  return answer.c_str();
}

// The standard words, as the fields first show them: {"odd": ..., "even": ...}.
EMSCRIPTEN_KEEPALIVE const char* maker_standard_words() {
  answer = "{\"odd\":" + json_text(standard_odd_word) + ",\"even\":" + json_text(standard_even_word) + "}";
  return answer.c_str();
}

// Files dropped at once (their names, one a line) on the zone of `zone` ("picture" or "music"):
// each goes to the field it fits, the first of each field; the rest are refused by name, beside
// the zone. {"take": [{"name": ..., "field": ...}], "errors": [...]}.
EMSCRIPTEN_KEEPALIVE const char* maker_route(const char* names, const char* zone) {
  const CardPart dropped_on = std::string_view(zone) == "music" ? CardPart::music : CardPart::picture;
  std::string take;
  PartCheck refused;
  std::vector<std::pair<CardPart, std::string>> taken;
  std::string_view rest(names);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string name(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (name.empty()) continue;
    const std::string ext = lower_extension(name);
    std::optional<CardPart> fits;
    for (const CardPart part : {CardPart::picture, CardPart::music})
      for (const std::string& e : own_file_extensions(part))
        if (!fits && ext == e) fits = part;
    if (!fits) {
      refused.errors.push_back(own_file_refusal(dropped_on, name));
      continue;
    }
    const auto first = std::find_if(taken.begin(), taken.end(), [&](const auto& t) { return t.first == *fits; });
    if (first != taken.end()) {
      const std::string one = *fits == CardPart::music ? "tune" : "picture";
      refused.errors.push_back({dropped_on,
                                "A card takes one " + one + ": " + quoted_file(first->second) + " is taken, " +
                                    quoted_file(name) + " is left out.",
                                name + ": left out, the card takes one " + one + " (" + first->second + ")"});
      continue;
    }
    taken.emplace_back(*fits, name);
    take += std::string(take.empty() ? "" : ",") + "{\"name\":" + json_text(name) +
            ",\"field\":" + json_text(card_part_name(*fits)) + "}";
  }
  answer = "{\"take\":[" + take + "],\"errors\":" + json_messages(refused.errors) + "}";
  return answer.c_str();
}

// The picture chosen (its file at `path`, known as `name`), or with an empty path the winter
// scene: converted once, and shown at once when it is made, whatever the other fields say.
EMSCRIPTEN_KEEPALIVE const char* maker_picture(const char* path, const char* name) {
  CardFiles files;
  kept.background_made = {};
  if (*path == '\0') {
    if (!read_common("background.j2k", files.background))
      return refuse(CardPart::picture, "The winter scene cannot be read: the maker is damaged.",
                    std::string(common_folder) + "background.j2k: cannot read the file");
    kept.background_made = make_background(files);
    kept.background_made.notes.clear();  // nothing to say of the scene the person keeps
  } else if (!refused_by_name(CardPart::picture, name, kept.background_made)) {
    files.picture = chosen_file(path, name);
    kept.background_made = make_background(files);
  }
  kept.background = kept.background_made.background;
  decode_preview(passes(kept.background_made) ? kept.background : AssetFile{});
  return reply(kept.background_made, preview_rgba.empty() ? ",\"preview\":false" : ",\"preview\":true");
}

// The tune chosen, or with an empty path the carol: checked and reported whatever the picture is.
EMSCRIPTEN_KEEPALIVE const char* maker_tune(const char* path, const char* name) {
  kept.tune_made = {};
  if (*path == '\0') {
    if (!read_common("music.mod", kept.module))
      return refuse(CardPart::music, "The carol cannot be read: the maker is damaged.",
                    std::string(common_folder) + "music.mod: cannot read the file");
    kept.tune_made = make_tune(kept.module);
    kept.tune_made.notes.clear();
  } else if (!refused_by_name(CardPart::music, name, kept.tune_made)) {
    kept.module = chosen_file(path, name);
    kept.tune_made = make_tune(kept.module);
  }
  return reply(kept.tune_made);
}

// The snowflakes ("flakes") or the banner ("banner") picture at `path`, known as `name`.
EMSCRIPTEN_KEEPALIVE const char* maker_look(const char* which, const char* path, const char* name) {
  const bool flakes = std::string_view(which) == "flakes";
  AssetFile& file = flakes ? kept.flakes : kept.banner;
  PartCheck& made = flakes ? kept.flakes_made : kept.banner_made;
  file = chosen_file(path, name);
  made = check_look_picture(file, flakes ? CardPart::flakes : CardPart::banner);
  return reply(made);
}

// The card laid out from the kept fields when every one passes; kept for the saves.
EMSCRIPTEN_KEEPALIVE const char* maker_card() {
  slot.clear();
  const PartCheck* fields[] = {&kept.words_made, &kept.background_made, &kept.tune_made, &kept.flakes_made,
                               &kept.banner_made};
  for (const PartCheck* part : fields)
    if (!passes(*part))
      return refuse(CardPart::card, "Mend the fields marked above first: nothing is saved until every field passes.",
                    "the card has a field that breaks a rule: it is not saved");
  CardFiles files;
  files.flakes = kept.flakes;
  files.banner = kept.banner;
  files.module = kept.module;
  files.words = kept.words;
  if (!read_common("icon.png", files.icon))
    return refuse(CardPart::card, "The card's icon cannot be read: the maker is damaged.",
                  std::string(common_folder) + "icon.png: cannot read the file");
  PartCheck icon = check_look_picture(files.icon, CardPart::card);
  if (!passes(icon)) return reply(icon);
  const EmbedResult result =
      finish_card(files, kept.background, kept.tune_made.packed,
                  kept.words ? kept.words_made.words : std::optional<GreetingWords>{});
  slot = result.slot;
  return reply({});
}

// The kept picture, RGBA, or null when there is none.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* maker_preview() { return preview_rgba.empty() ? nullptr : preview_rgba.data(); }
EMSCRIPTEN_KEEPALIVE int maker_preview_width() { return preview_width; }
EMSCRIPTEN_KEEPALIVE int maker_preview_height() { return preview_height; }

// Writes the kept card into the carried page ("html") or Windows program ("exe"); the bytes are
// then at maker_output() for maker_output_size() bytes.
EMSCRIPTEN_KEEPALIVE const char* maker_save(const char* kind) {
  output.clear();
  if (slot.empty())
    return refuse(CardPart::card, "Mend the fields marked above first: nothing is saved until every field passes.",
                  "the card has a field that breaks a rule: it is not saved");
  const std::string what(kind);
  auto read = read_file_whole(what == "exe" ? "/maker/card.exe" : "/maker/card.html");
  const std::string damaged = "The maker cannot write this card: it is damaged. Download it again.";
  if (!read) return refuse(CardPart::card, damaged, "the maker carries no card " + what + " to write into");
  std::vector<std::uint8_t>& carried = *read;
  std::string why;
  if (what == "exe") {
    if (!program_slot_fill(carried, slot, why)) return refuse(CardPart::card, damaged, "the Windows program: " + why);
    output = std::move(carried);
  } else {
    std::string page(carried.begin(), carried.end());
    if (!page_slot_fill(page, slot, why)) return refuse(CardPart::card, damaged, "the card page: " + why);
    output.assign(page.begin(), page.end());
  }
  return reply({});
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* maker_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE int maker_output_size() { return static_cast<int>(output.size()); }

}  // extern "C"

int main() {
  picture_register_j2k();
  return 0;
}
