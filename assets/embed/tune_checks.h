// A card's tune as libmodplug plays it under the card's settings: it must load, and sound within
// its first 10 seconds. The build states its length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The quietest peak that counts as sound: -60 dB of full scale.
inline constexpr int tune_audible_peak = 33;
inline constexpr int tune_listen_seconds = 10;

struct TuneCheck {
  std::optional<std::string> error;  // the file, the rule and the figure
  bool refused = false;              // libmodplug would not load it (else it is silent)
  int length_ms = 0;                 // libmodplug's length of the song, up to its end or its jump back
  int peak = 0;                      // the loudest sample in the first 10 s, 0 to 32767
};

TuneCheck check_tune(std::string_view file, std::span<const std::uint8_t> module);

// Why libmodplug may have refused a file, from the header its name's extension promises.
std::string tune_refusal_reason(std::string_view file, std::span<const std::uint8_t> module);
