// The files a card is made of, found in its folder and the common folder. The card's folder holds
// flakes.png and banner.png, and may hold its own words.txt, picture (picture.png, .jpg, .jpeg or
// .bmp) and tune (music.mod, .xm, .s3m or .it), names in any case; what it lacks comes from the
// common folder: background.j2k, music.mod, icon.png, and the standard words.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "assets/embed/card_message.h"
#include "assets/embed/card_source.h"

struct FolderRead {
  CardFiles files;
  std::vector<CardMessage> errors;  // one each: the file (or folder) and what is wrong
};

// The extensions (".png", ...) a file of its own may have for `part` (words, picture, music; none
// for another part), and the refusal of `file` for that part when its extension is not one of them.
std::vector<std::string> own_file_extensions(CardPart part);
CardMessage own_file_refusal(CardPart part, const std::string& file);

FolderRead read_card_folder(const std::filesystem::path& folder, const std::filesystem::path& common);
