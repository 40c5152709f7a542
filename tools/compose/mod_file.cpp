// Layout: 20-byte title, 31 sample headers of 30 bytes, order count, restart byte, 128 orders,
// "M.K.", patterns of 64 rows x 4 channels x 4 bytes, then the sample data. Numbers are big-endian
// and lengths count 16-bit words.
#include "mod_file.h"

#include <algorithm>
#include <stdexcept>

namespace compose {
namespace {

// Each row is one octave of twelve notes, so a period sits at octave * 12 + semitone: C-2 is index
// 12, 428. The largest, 856 (0x358), fits in 12 bits, which the cell packing relies on.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Keeps only the low 16 bits, so callers must pass at most 65535; the 131070-byte sample limit
// halves to exactly that.
void put_u16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// Pads with zeros to exactly the given width; a name that fills the field gets no terminator. The
// length test must come first, as the unsigned subtraction would wrap.
void put_text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
  if (text.size() > width) throw std::invalid_argument("mod_encode: name too long: " + text);
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), width - text.size(), 0);
}

void check(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("mod_encode: ") + what);
}

}  // namespace

int mod_period(int note) {
  if (note < 0 || note > 35) throw std::invalid_argument("mod_period: note out of range");
  return kPeriods[note];
}

// Appends the fields strictly in file order and checks values along the way; a failed check
// throws, so no partial module is returned.
std::vector<std::uint8_t> mod_encode(const Module& m) {
  check(m.samples.size() <= 31, "more than 31 samples");
  // Must precede the searches below, which dereference the result and need a non-empty order list.
  check(!m.order.empty() && m.order.size() <= 128, "order list must have 1..128 entries");
  // The highest pattern the order list names decides how many are written; later ones in
  // m.patterns are dropped.
  const int pattern_count = *std::max_element(m.order.begin(), m.order.end()) + 1;
  check(*std::min_element(m.order.begin(), m.order.end()) >= 0, "negative pattern number");
  check(pattern_count <= static_cast<int>(m.patterns.size()), "order names a missing pattern");

  std::vector<std::uint8_t> out;
  put_text(out, m.title, 20);
  for (std::size_t i = 0; i < 31; ++i) {
    // Unused slots still need a 30-byte header, filled from a default Sample.
    const Sample s = i < m.samples.size() ? m.samples[i] : Sample{};
    check(s.data.size() % 2 == 0 && s.data.size() <= 131070, "sample length must be even and fit");
    check(s.volume >= 0 && s.volume <= 64 && s.finetune >= -8 && s.finetune <= 7, "sample volume or finetune");
    check(s.loop_start % 2 == 0 && s.loop_length % 2 == 0 && s.loop_start + s.loop_length <= s.data.size(),
          "sample loop must be even and inside the sample");
    put_text(out, s.name, 22);
    put_u16(out, s.data.size() / 2);
    // Stored as a two's complement nibble: -1 becomes 0xF, -8 becomes 0x8.
    out.push_back(static_cast<std::uint8_t>(s.finetune & 0x0F));
    out.push_back(static_cast<std::uint8_t>(s.volume));
    // A loop of one word is ProTracker's "no loop".
    put_u16(out, s.loop_length ? s.loop_start / 2 : 0);
    put_u16(out, s.loop_length ? s.loop_length / 2 : 1);
  }
  out.push_back(static_cast<std::uint8_t>(m.order.size()));
  out.push_back(127);
  for (std::size_t i = 0; i < 128; ++i) out.push_back(static_cast<std::uint8_t>(i < m.order.size() ? m.order[i] : 0));
  out.insert(out.end(), {'M', '.', 'K', '.'});

  // Patterns the order skips are written too, because orders refer to patterns by position.
  for (int p = 0; p < pattern_count; ++p)
    for (const auto& row : m.patterns[p].rows)
      for (const Cell& c : row) {
        // These limits keep the packed fields from overlapping; mod_period rejects notes above 35.
        check(c.sample >= 0 && c.sample <= 31 && c.effect >= 0 && c.effect <= 15 && c.param >= 0 && c.param <= 255,
              "cell out of range");
        const int period = c.note >= 0 ? mod_period(c.note) : 0;
        // The sample number is split across bytes one and three, around the period. Sample 4, note
        // 12, effect 0xF, parameter 5 gives 01 AC 4F 05.
        out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | (period >> 8)));
        out.push_back(static_cast<std::uint8_t>(period & 0xFF));
        out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
        out.push_back(static_cast<std::uint8_t>(c.param));
      }
  // Data follows in header order with no separators, so the header lengths alone locate each
  // sample.
  for (const Sample& s : m.samples)
    for (std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

}  // namespace compose
