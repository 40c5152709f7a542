// Outputs go through "<path>.part": a rename within one folder replaces the old file at once.
#include "assets/embed/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string lower_case(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A leading dot alone starts no extension: for a file named ".png" std::filesystem gives "".
std::string lower_extension(std::string_view file) {
  return lower_case(std::filesystem::path(file).extension().string());
}

std::optional<std::vector<std::uint8_t>> read_file_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::string> write_file_whole(const std::string& path, std::string_view text) {
  const std::string temporary = path + ".part";
  {
    // An open that failed leaves the stream in a failed state, so the test after the write reports
    // it too. The block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) return temporary + ": cannot write the file";
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) return path + ": cannot write the file: " + error.message();
  return std::nullopt;
}
