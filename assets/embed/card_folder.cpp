// Reading a card's folder. A name that starts like one of the optional files but has another
// extension (picture.gif, music.mp3, words.doc) is refused rather than passed over, so that the
// sender learns the card would not carry it; two pictures or two tunes are refused as well.
#include "assets/embed/card_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "assets/embed/files.h"

namespace {

namespace fs = std::filesystem;

// `part` names the field the file fills; `what` how a person knows it ("the snowflakes picture").
bool read_into(const fs::path& path, AssetFile& file, CardPart part, std::string_view what,
               std::vector<CardMessage>& errors) {
  file.name = path.string();
  const std::string said = "The card cannot read " + std::string(what) + " " + quoted_file(file.name) +
                           ": choose the file again, or another one.";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back({part, said, file.name + ": cannot read the file: " + std::strerror(errno)});
    return false;
  }
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    errors.push_back({part, said, file.name + ": cannot read the file"});
    return false;
  }
  return true;
}

// A kind of file the folder may hold of its own, standing in for the common one, and the files of
// that kind found there.
struct OwnFileKind {
  std::string stem;                     // "picture"
  std::vector<std::string> extensions;  // ".png", ...
  CardPart part;
  std::string_view what;   // "a picture", as a person is told what the field takes
  std::string_view takes;  // "a JPEG, PNG or BMP picture"
  std::string_view one;    // "picture": "a card takes one picture"
  std::vector<fs::path> found;
};

OwnFileKind own_kind(CardPart part) {
  switch (part) {
    case CardPart::words: return {"words", {".txt"}, part, "a words file", "a text file", "words file", {}};
    case CardPart::picture:
      return {"picture", {".png", ".jpg", ".jpeg", ".bmp"}, part, "a picture", "a JPEG, PNG or BMP picture", "picture", {}};
    case CardPart::music:
      return {"music", {".mod", ".xm", ".s3m", ".it"}, part, "a tune", "a tracker module (.mod, .xm, .s3m or .it)",
              "tune", {}};
    default: return {"", {}, part, "", "", "", {}};
  }
}

std::string extension_list(const OwnFileKind& o) {
  std::string list;
  for (std::size_t i = 0; i < o.extensions.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == o.extensions.size() ? " or " : ", ") + o.stem + o.extensions[i];
  }
  return list;
}

CardMessage refusal(const OwnFileKind& o, const std::string& file) {
  return {o.part, quoted_file(file) + " is not " + std::string(o.what) + " the card can carry: choose " +
                      std::string(o.takes) + ".",
          file + ": the card takes no such file: its " + o.stem + " must be " + extension_list(o)};
}

}  // namespace

std::vector<std::string> own_file_extensions(CardPart part) { return own_kind(part).extensions; }

CardMessage own_file_refusal(CardPart part, const std::string& file) { return refusal(own_kind(part), file); }

FolderRead read_card_folder(const fs::path& folder, const fs::path& common) {
  FolderRead read;
  auto& errors = read.errors;
  OwnFileKind words = own_kind(CardPart::words);
  OwnFileKind picture = own_kind(CardPart::picture);
  OwnFileKind music = own_kind(CardPart::music);

  std::error_code error;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) entries.push_back(it->path());
  if (error) {
    errors.push_back({CardPart::card, "The card's files cannot be read: start again.",
                      folder.string() + ": cannot read the folder: " + error.message()});
    return read;
  }
  std::sort(entries.begin(), entries.end());
  for (const fs::path& entry : entries) {
    const std::string name = lower_case(entry.filename().string());
    for (OwnFileKind* o : {&words, &picture, &music}) {
      if (!name.starts_with(o->stem + ".")) continue;
      const std::string ext = name.substr(o->stem.size());
      if (std::find(o->extensions.begin(), o->extensions.end(), ext) != o->extensions.end()) {
        o->found.push_back(entry);
      } else {
        errors.push_back(refusal(*o, entry.string()));
      }
    }
  }
  for (const OwnFileKind* o : {&words, &picture, &music}) {
    if (o->found.size() > 1) {
      std::string names;
      for (const fs::path& p : o->found) names += (names.empty() ? "" : " and ") + p.filename().string();
      errors.push_back({o->part, "A card takes one " + std::string(o->one) + ": keep one of " + names + ".",
                        folder.string() + ": holds " + names + ": a card takes one " + o->stem + " file, keep one"});
    }
  }

  CardFiles& files = read.files;
  read_into(folder / "flakes.png", files.flakes, CardPart::flakes, "the snowflakes picture", errors);
  read_into(folder / "banner.png", files.banner, CardPart::banner, "the banner", errors);
  read_into(common / "icon.png", files.icon, CardPart::card, "its icon", errors);
  if (picture.found.size() == 1) {
    files.picture.emplace();
    read_into(picture.found[0], *files.picture, CardPart::picture, "the picture", errors);
  } else if (picture.found.empty()) {
    read_into(common / "background.j2k", files.background, CardPart::picture, "the winter scene", errors);
  }
  if (music.found.size() == 1) {
    read_into(music.found[0], files.module, CardPart::music, "the tune", errors);
  } else {
    read_into(common / "music.mod", files.module, CardPart::music, "the carol", errors);
  }
  if (words.found.size() == 1) {
    files.words.emplace();
    read_into(words.found[0], *files.words, CardPart::words, "the words", errors);
  }
  return read;
}
