// The tune checks render with the card's own loading path (modplug_load_as_card: the card's
// settings, loop count -1, master volume 512), so what the build hears is what the card plays.
// libmodplug says nothing about a refusal; the reason is read from the header the file's
// extension promises.
#include "assets/embed/tune_checks.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "assets/embed/files.h"
#include "runtime/modplug_settings.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

// Loads a module through libmodplug and renders it one second at a time until a sample is loud
// enough or the listening time runs out. When the load fails, check_tune turns to
// tune_refusal_reason, which picks a format by the file name's extension and compares the bytes
// with that format's tag through has_text and mod_tag. A refused tune and a silent one both set
// the error, but only the first sets refused.
bool has_text(Bytes b, std::size_t at, std::string_view text) {
  // Text that would run past the end is no match, so short files are not read beyond their bytes.
  if (b.size() < at + text.size()) return false;
  return std::equal(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t byte) { return static_cast<std::uint8_t>(c) == byte; });
}

// The four-letter tags at byte 1080 that libmodplug reads as a 31-sample MOD.
bool mod_tag(Bytes b) {
  // The tag fills bytes 1080 to 1083, so the direct indexing below needs at least 1084.
  if (b.size() < 1084) return false;
  for (std::string_view tag : {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81", "OKTA", "OCTA", "FEST"})
    if (has_text(b, 1080, tag)) return true;
  const auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
  // Matches tags with a channel count in digits, such as "6CHN", "12CH" and "TDZ3".
  return (digit(b[1080]) && has_text(b, 1081, "CHN")) || (digit(b[1080]) && digit(b[1081]) && has_text(b, 1082, "CH")) ||
         (has_text(b, 1080, "TDZ") && digit(b[1083]));
}

}  // namespace

std::string tune_refusal_reason(std::string_view file, Bytes b) {
  const std::string ext = lower_extension(file);
  std::string kind;
  bool header = false;
  if (ext == ".xm") {
    kind = "XM";
    header = has_text(b, 0, "Extended Module: ");
    if (!header) return "it is not an XM module: an XM file begins \"Extended Module: \"";
  } else if (ext == ".s3m") {
    kind = "S3M";
    header = has_text(b, 44, "SCRM");
    if (!header) return "it is not an S3M module: an S3M file has \"SCRM\" at byte 44";
  } else if (ext == ".it") {
    kind = "IT";
    header = has_text(b, 0, "IMPM");
    if (!header) return "it is not an IT module: an IT file begins \"IMPM\"";
  } else {
    // Every other extension, or none, is judged as a MOD.
    kind = "MOD";
    if (b.size() < 1084) {
      return "it is too short for a MOD module (" + std::to_string(b.size()) + (b.size() == 1 ? " byte)" : " bytes)");
    }
    if (!mod_tag(b)) return "it is not a MOD module libmodplug reads: no tag such as \"M.K.\" at byte 1080";
  }
  return "its " + kind + " header is there, but libmodplug cannot read the module: its data is damaged or cut short";
}

TuneCheck check_tune(std::string_view file, Bytes module) {
  TuneCheck check;
  const std::string name(file);
  modplug_clear_mixer(module.data(), static_cast<int>(module.size()));
  ModPlugModule m = modplug_load_as_card(module.data(), static_cast<int>(module.size()));
  if (!m) {
    check.refused = true;
    check.error = name + ": libmodplug refuses the tune: " + tune_refusal_reason(file, module);
    return check;
  }
  check.length_ms = ModPlug_GetLength(m.get());
  constexpr int frame_bytes = 4;  // 16-bit stereo
  std::vector<std::int16_t> sound(static_cast<std::size_t>(modplug_rate) * 2);  // one second at a time
  // An audible tune ends the loop after the second in which it reaches the threshold, so peak
  // covers only the seconds rendered.
  for (int second = 0; second < tune_listen_seconds && check.peak < tune_audible_peak; ++second) {
    const int got = ModPlug_Read(m.get(), sound.data(), static_cast<int>(sound.size() * 2));
    // ModPlug_Read returns bytes, and only whole frames are scanned: 10 bytes are 2 frames, so 4
    // samples. A negative result scans none.
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(got, 0) / frame_bytes * 2); ++i)
      check.peak = std::max(check.peak, std::abs(static_cast<int>(sound[i])));
    if (got <= 0) break;
  }
  if (check.peak < tune_audible_peak) {
    check.error = name + ": the tune must sound within its first " + std::to_string(tune_listen_seconds) +
                  " s, is silent there (its loudest sample is " + std::to_string(check.peak) +
                  " of 32767; at least " + std::to_string(tune_audible_peak) + ", -60 dB, is needed)";
  }
  return check;
}
