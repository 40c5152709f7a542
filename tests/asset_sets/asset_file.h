// Reads a committed file of asset_sets/ (the folder is compiled in as ASSET_SETS_DIR).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::filesystem::path asset_path(const std::string& relative) {
  return std::filesystem::path(ASSET_SETS_DIR) / relative;
}

inline std::vector<std::uint8_t> file_read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> asset_read(const std::string& relative) { return file_read(asset_path(relative)); }
