// ProTracker "M.K." modules: four channels, 64-row patterns, up to 31 signed 8-bit samples.
// Only what the card's music needs; mod_encode lays the bytes out as ProTracker does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace compose {

struct Sample {
  std::string name;               // up to 22 characters
  std::vector<std::int8_t> data;  // even length, at most 131,070 bytes
  int volume = 64;                // 0..64
  int finetune = 0;               // -8..7, in eighths of a semitone
  std::size_t loop_start = 0;     // bytes, even
  std::size_t loop_length = 0;    // bytes, even; 0 plays the sample once
};

struct Cell {
  int sample = 0;  // 1..31, 0 keeps the channel's sample
  int note = -1;   // 0 = C-1 .. 35 = B-3, -1 for none
  int effect = 0;  // 0x0..0xF
  int param = 0;   // 0x00..0xFF
};

constexpr int kChannels = 4, kRows = 64;

struct Pattern {
  std::array<std::array<Cell, kChannels>, kRows> rows{};
};

struct Module {
  std::string title;  // up to 20 characters
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
  std::vector<int> order;  // pattern numbers, 1..128 entries
};

// The Amiga period of a note at finetune 0 (0 = C-1, 428 for C-2).
int mod_period(int note);

// The module as a file; throws std::invalid_argument when a field is out of range.
std::vector<std::uint8_t> mod_encode(const Module& module);

}  // namespace compose
