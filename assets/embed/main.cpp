// snowcard_embed: checks a card's assets and writes the C++ source of its embedded data area, or
// the same card as slot bytes for a page's or a program's slot (assets/card_slot.h), or both. The
// words of a slot written alone are measured only in the face the page and Windows carry.
//   snowcard_embed --folder <card folder> --common <common folder> [--out file.cpp] [--slot file]
// The card folder holds flakes.png and banner.png, and may hold words.txt, a picture and a tune of
// its own (see card_folder.h). Prints one line on stdout for what it made of the files (a tune's
// length, a picture's scaling); exits non-zero with one line per broken rule on stderr; the output
// is written only on success.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "assets/embed/card_folder.h"
#include "assets/embed/card_source.h"
#include "assets/embed/files.h"
#include "runtime/platform/embedded_font.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: snowcard_embed --folder <card folder> --common <common folder> [--out file.cpp] [--slot file]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || std::strncmp(argv[i], "--", 2) != 0) return usage();
    options[argv[i] + 2] = argv[i + 1];
  }
  for (const char* name : {"folder", "common"})
    if (!options.contains(name)) return usage();
  const std::size_t outputs = options.contains("out") + options.contains("slot");
  if (outputs == 0 || options.size() != 2 + outputs) return usage();

  const FolderRead folder = read_card_folder(options["folder"], options["common"]);
  for (const CardMessage& error : folder.errors) std::fprintf(stderr, "%s\n", error.details.c_str());
  if (!folder.errors.empty()) return 1;

  // A card's own words are measured in every face its targets draw them in: the Linux card draws
  // the face this system's fontconfig matches to "Times"; the web page draws the face the program
  // carries, and so does Windows where it has no Times New Roman (whose metrics that face shares);
  // what each lacks comes from the symbol face (fontconfig's DejaVu Sans here, the carried one there).
  // A slot alone is read only by pages and Windows programs: its words are measured in the carried
  // face alone, as the card maker measures them, so that both write the same card.
  std::vector<WordsFace> faces(2);
  faces[0].name = "the host's Times";
  faces[1].name = "the carried " + std::string(platform::embedded_font_family);
  faces[1].face.emplace();
  platform::embedded_font_face(*faces[1].face);
  faces[1].symbols.emplace();
  platform::embedded_symbol_font_face(*faces[1].symbols);
  if (!options.contains("out")) faces.erase(faces.begin());
  const EmbedResult result = embed_card(folder.files, faces);
  for (const CardMessage& line : result.notes) std::printf("%s\n", line.details.c_str());
  for (const CardMessage& error : result.errors) std::fprintf(stderr, "%s\n", error.details.c_str());
  if (!result.errors.empty()) return 1;
  if (options.contains("out")) {
    if (const auto error = write_file_whole(options["out"], result.source)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      return 1;
    }
  }
  if (options.contains("slot")) {
    const std::string bytes(result.slot.begin(), result.slot.end());
    if (const auto error = write_file_whole(options["slot"], bytes)) {
      std::fprintf(stderr, "%s\n", error->c_str());
      return 1;
    }
  }
  return 0;
}
