// The names and files the build step reads and writes: names compared in lower case, and outputs
// written whole or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// `text` with its ASCII letters in lower case.
std::string lower_case(std::string text);
// The extension of `file` with its dot, in lower case: ".png" for "Picture.PNG", "" for none.
std::string lower_extension(std::string_view file);
// The bytes of the file at `path`, or nothing when it cannot be opened or read to its end.
std::optional<std::vector<std::uint8_t>> read_file_whole(const std::string& path);
// Writes `text` to a temporary file next to `path` and renames it to `path`, so that a failed run
// never leaves half an output behind; nothing when it worked, else the line that says why not.
std::optional<std::string> write_file_whole(const std::string& path, std::string_view text);
