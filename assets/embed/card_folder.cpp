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

bool read_into(const fs::path& path, AssetFile& file, std::vector<std::string>& errors) {
  file.name = path.string();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(file.name + ": cannot read the file: " + std::strerror(errno));
    return false;
  }
  file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    errors.push_back(file.name + ": cannot read the file");
    return false;
  }
  return true;
}

// A kind of file the folder may hold of its own, standing in for the common one, and the files of
// that kind found there.
struct OwnFileKind {
  std::string stem;                     // "picture"
  std::vector<std::string> extensions;  // ".png", ...
  std::vector<fs::path> found;
};

std::string extension_list(const OwnFileKind& o) {
  std::string list;
  for (std::size_t i = 0; i < o.extensions.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == o.extensions.size() ? " or " : ", ") + o.stem + o.extensions[i];
  }
  return list;
}

}  // namespace

FolderRead read_card_folder(const fs::path& folder, const fs::path& common) {
  FolderRead read;
  auto& errors = read.errors;
  OwnFileKind words{"words", {".txt"}, {}};
  OwnFileKind picture{"picture", {".png", ".jpg", ".jpeg", ".bmp"}, {}};
  OwnFileKind music{"music", {".mod", ".xm", ".s3m", ".it"}, {}};

  std::error_code error;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) entries.push_back(it->path());
  if (error) {
    errors.push_back(folder.string() + ": cannot read the folder: " + error.message());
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
        errors.push_back(entry.string() + ": the card takes no such file: its " + o->stem + " must be " +
                         extension_list(*o));
      }
    }
  }
  for (const OwnFileKind* o : {&words, &picture, &music}) {
    if (o->found.size() > 1) {
      std::string names;
      for (const fs::path& p : o->found) names += (names.empty() ? "" : " and ") + p.filename().string();
      errors.push_back(folder.string() + ": holds " + names + ": a card takes one " + o->stem + " file, keep one");
    }
  }

  CardFiles& files = read.files;
  read_into(folder / "flakes.png", files.flakes, errors);
  read_into(folder / "banner.png", files.banner, errors);
  read_into(common / "icon.png", files.icon, errors);
  if (picture.found.size() == 1) {
    files.picture.emplace();
    read_into(picture.found[0], *files.picture, errors);
  } else if (picture.found.empty()) {
    read_into(common / "background.j2k", files.background, errors);
  }
  read_into(music.found.size() == 1 ? music.found[0] : common / "music.mod", files.module, errors);
  if (words.found.size() == 1) {
    files.words.emplace();
    read_into(words.found[0], *files.words, errors);
  }
  return read;
}
