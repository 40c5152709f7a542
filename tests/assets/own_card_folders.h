// The table of card folders of one's own that the tests make: good folders (words only, each kind
// of picture, each kind of tune, all five files) and broken ones, each breaking one rule, with
// the line the build step must stop with. Every folder holds the build-step tests' good flake
// sheet and banner; the tables are shared by the build step's tests and by the tool that writes
// the folders for the page tests (write_own_card_folder --table).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "assets/embed/card_message.h"

enum class Picture { none, png, jpeg, bmp };
enum class Tune { none, mod, xm };

struct GoodFolder {
  const char* name;
  const char* words;  // the file's text; null for no words.txt
  Picture picture;
  int width, height;  // the picture's size
  Tune tune;
  const char* scaling;  // the build's line on the picture's scaling, after "<file>: "; "" for none
  friend void PrintTo(const GoodFolder& f, std::ostream* os) { *os << f.name; }
};

struct BrokenFolder {
  const char* name;
  std::function<void(const std::filesystem::path& dir)> make;
  const char* file;     // the file the line begins with
  std::string pattern;   // what follows "<file>: ", as a regular expression
  CardPart folder_part = CardPart::card;  // where `file` is "": the field the folder's fault is about
  friend void PrintTo(const BrokenFolder& b, std::ostream* os) { *os << b.name; }
};

std::span<const GoodFolder> good_own_folders();
std::span<const BrokenFolder> broken_own_folders();

// The file name a folder's picture has ("picture.png"), "" for none.
std::string picture_name(Picture p);
// Writes the good folder's own files (not the flakes and banner) into `dir`.
void write_folder(const std::filesystem::path& dir, const GoodFolder& f);
// Writes the good flake sheet and banner into `dir`.
void write_flakes_and_banner(const std::filesystem::path& dir);

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void write_text(const std::filesystem::path& path, const std::string& text);
