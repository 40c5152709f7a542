/*
 * Turns melody and chord text into timed notes and chords, then writes them as lead, bass, celesta
 * and drum parts into a module's patterns. parse_section reads the melody first, because its bar
 * count is what the chords are checked against. The write functions take the finished Section and
 * place cells through Writer, which maps section rows to song rows. A cell holds one effect and
 * Writer::effect refuses a second, so a part has to keep its volume, vibrato and cut commands on
 * different rows.
 */
#include "score.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>

#include "instruments.h"

namespace compose {
namespace {

// "C", "F#", "Bb": the pitch class and how many characters it took.
int parse_pitch_class(std::string_view s, std::size_t& used) {
  static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const int letter = std::toupper(static_cast<unsigned char>(s.at(0))) - 'A';
  if (letter < 0 || letter > 6) throw std::logic_error("not a pitch: " + std::string(s));
  int pc = kSteps[letter];
  used = 1;
  if (s.size() > 1 && s[1] == '#') ++pc, ++used;
  if (s.size() > 1 && s[1] == 'b') --pc, ++used;
  // Adding 12 first keeps the remainder in 0..11: Cb gives -1 and wraps to 11, B# gives 12 and
  // wraps to 0.
  return (pc + 12) % 12;
}

std::vector<Note> parse_melody(std::string_view text, int bar, int& bars) {
  std::vector<Note> notes;
  std::istringstream in{std::string(text)};
  std::string token;
  int row = 0, bar_start = 0;
  bars = 0;
  auto end_bar = [&] {
    if (row - bar_start != bar) throw std::logic_error("melody bar of wrong length before row " + std::to_string(row));
    bar_start = row;
    ++bars;
  };
  while (in >> token) {
    if (token == "|") {
      end_bar();
      continue;
    }
    const std::size_t slash = token.find('/');
    if (slash == std::string::npos) throw std::logic_error("melody token without a length: " + token);
    const int length = std::stoi(token.substr(slash + 1));
    if (token[0] != 'r') notes.push_back({parse_pitch(token.substr(0, slash)), row, length});
    row += length;
  }
  // The last bar is closed here, not by a '|', so a trailing '|' would count as an empty bar and
  // throw.
  end_bar();
  return notes;
}

Chord parse_chord(std::string_view s, int start, int length) {
  std::size_t used = 0;
  Chord c{parse_pitch_class(s, used), {}, start, length};
  const std::string_view quality = s.substr(used);
  if (quality.empty())
    c.intervals = {0, 4, 7};
  else if (quality == "m")
    c.intervals = {0, 3, 7};
  else if (quality == "7")
    c.intervals = {0, 4, 7, 10};
  else if (quality == "m7")
    c.intervals = {0, 3, 7, 10};
  else
    throw std::logic_error("unknown chord " + std::string(s));
  return c;
}

std::vector<Chord> parse_chords(std::string_view text, int bar) {
  std::vector<Chord> chords;
  std::istringstream in{std::string(text)};
  std::string token;
  int row = 0;
  while (in >> token) {
    std::vector<std::string> parts;
    std::istringstream split(token);
    for (std::string part; std::getline(split, part, ',');) parts.push_back(part);
    const int parts_count = static_cast<int>(parts.size());
    // With this check the divisions below are exact: "Dm7,G7" in the 16-row bar at row 224 becomes
    // Dm7 at 224 and G7 at 232, 8 rows each.
    if (bar % parts_count) throw std::logic_error("a bar does not split into " + token);
    for (int i = 0; i < parts_count; ++i)
      chords.push_back(parse_chord(parts[i], row + i * bar / parts_count, bar / parts_count));
    row += bar;
  }
  return chords;
}

int bass_root(const Chord& c) { return pitch_in(c.root, 36); }
// Roots lie in 36..47. A fifth above 48 drops an octave: C 36 keeps 43, but G 43 would reach 50
// and plays 38.
int bass_fifth(const Chord& c) {
  const int up = bass_root(c) + 7;
  return up <= 48 ? up : up - 12;
}

}  // namespace

int parse_pitch(std::string_view s) {
  std::size_t used = 0;
  const int pc = parse_pitch_class(s, used);
  const int octave = std::stoi(std::string(s.substr(used)));
  // The octave belongs to the written letter, so a wrapped pitch class needs a correction: Cb5 is
  // 11 + 72 - 12 = 71, and B#4 is 0 + 60 + 12 = 72.
  return pc + 12 * (octave + 1) + (s[used - 1] == 'b' && pc == 11 ? -12 : 0) + (s[used - 1] == '#' && pc == 0 ? 12 : 0);
}

// The second remainder handles a negative pc - low: class 0 from 79 gives -7, then 5, so 84.
// Callers may pass a pc above 11.
int pitch_in(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

Section parse_section(Meter meter, std::string_view melody, std::string_view chords) {
  Section s{meter, 0, {}, {}};
  s.melody = parse_melody(melody, meter.bar, s.bars);
  s.chords = parse_chords(chords, meter.bar);
  // Chords are laid end to end from row 0, so checking the last one's end is enough for chord_at
  // to find a chord on every row of the section.
  if (s.chords.empty() || s.chords.back().start + s.chords.back().length != s.rows())
    throw std::logic_error("the chords do not cover the melody's " + std::to_string(s.bars) + " bars");
  return s;
}

const Chord& Section::chord_at(int row) const {
  for (const Chord& c : chords)
    if (row >= c.start && row < c.start + c.length) return c;
  throw std::logic_error("no chord at row " + std::to_string(row));
}

Cell& Writer::at(int row, Channel ch) {
  const int song_row = first_ + row;
  // The sign needs its own test, since -1 / kRows rounds to 0 and would pass as the first pattern.
  if (song_row < 0 || song_row / kRows >= static_cast<int>(patterns_.size()))
    throw std::logic_error("row outside the song");
  return patterns_[song_row / kRows].rows[song_row % kRows][ch];
}

void Writer::note(int row, Channel ch, int sample, int module_note) {
  if (module_note < 0 || module_note > 35) throw std::logic_error("note out of the module's range");
  Cell& c = at(row, ch);
  c.sample = sample;
  c.note = module_note;
}

void Writer::effect(int row, Channel ch, int effect, int param) {
  Cell& c = at(row, ch);
  if (c.effect || c.param) throw std::logic_error("two effects in one cell");
  c.effect = effect;
  c.param = param;
}

// Call this after the part is written, as it checks for the volume command that the part left in
// the cell.
void Writer::effect_over_volume(int row, Channel ch, int effect, int param, const Sample& sample) {
  Cell& c = at(row, ch);
  if (c.effect != kVolume || c.param != sample.volume) throw std::logic_error("the volume command is needed");
  c.effect = effect;
  c.param = param;
}

void write_lead(Writer& w, const Section& s, int volume) {
  constexpr int kNoteCut = 0xC0;
  for (const Note& n : s.melody) {
    w.note(n.start, kLead, kSampleLead, n.pitch - kLeadC1);
    // A one-row note gets neither volume nor cut, because both would land in the same cell.
    // Vibrato stops a row early for the same reason: an 8-row note has it on rows 4 to 6 and the
    // cut on row 7.
    if (n.length > 1) w.effect(n.start, kLead, kVolume, volume);
    // Long notes get a gentle vibrato once they have settled (speed 5, depth 2; 400 continues it).
    if (n.length >= 8)
      for (int r = n.start + 4; r < n.start + n.length - 1; ++r)
        w.effect(r, kLead, kVibrato, r == n.start + 4 ? 0x52 : 0);
    // A short breath before the next note, so repeated notes are heard as such.
    if (n.length > 1) w.effect(n.start + n.length - 1, kLead, kExtended, kNoteCut | 3);
  }
}

void write_bass(Writer& w, const Section& s, int every, int cut, int tick, int volume) {
  constexpr int kNoteCut = 0xC0;
  // k restarts with each chord, so a chord no longer than `every` plays only its root. Keep cut
  // between 1 and every - 1: 0 or `every` would meet a volume command and throw.
  for (const Chord& c : s.chords)
    for (int k = 0; k * every < c.length; ++k) {
      const int row = c.start + k * every;
      w.note(row, kBass, kSampleBass, (k % 2 == 0 ? bass_root(c) : bass_fifth(c)) - kBassC1);
      w.effect(row, kBass, kVolume, volume);
      w.effect(row + cut, kBass, kExtended, kNoteCut | tick);
    }
}

void write_celesta_arpeggio(Writer& w, const Section& s, int low, int accent_every, int accent, int volume,
                            Channel ch) {
  for (int row = 0; row < s.rows(); row += 2) {
    const Chord& c = s.chord_at(row);
    std::vector<int> tones;
    for (int iv : c.intervals) tones.push_back(pitch_in(c.root + iv, low));
    // Folding each tone into the octave above low breaks the chord's order: C from 79 gives 84,
    // 88, 79, sorted to 79, 84, 88.
    std::sort(tones.begin(), tones.end());
    // Up and down: 0 1 2 1 0 1 2 1 for a triad, 0 1 2 3 2 1 0 1 for a seventh chord.
    const int eighth = row % s.meter.bar / 2;
    // The figure counts from the bar line, so a chord entering mid-bar joins it partway. For a
    // triad the cycle is 4, and eighth 3 folds back to tone 1.
    const int span = static_cast<int>(tones.size()) - 1, cycle = 2 * span, k = eighth % cycle;
    const int pitch = tones[k <= span ? k : cycle - k];
    w.note(row, ch, kSampleCelesta, pitch - kCelestaC1);
    w.effect(row, ch, kVolume, row % s.meter.bar % accent_every == 0 ? accent : volume);
  }
}

void write_celesta_harmony(Writer& w, const Section& s, int low, int volume, Channel ch) {
  for (const Note& n : s.melody) {
    const Chord& c = s.chord_at(n.start);
    int best = -1;
    // Each chord tone climbs by octaves while it stays 3 semitones under the melody, and the
    // highest wins: E5 (76) over C from 60 allows up to 73 and picks 72.
    for (int iv : c.intervals)
      for (int p = pitch_in(c.root + iv, low); p <= n.pitch - 3; p += 12) best = std::max(best, p);
    // No chord tone fits between low and the melody, so this note goes without harmony.
    if (best < 0) continue;
    w.note(n.start, ch, kSampleCelesta, best - kCelestaC1);
    w.effect(n.start, ch, kVolume, volume);
  }
}

void write_drums(Writer& w, const Section& s, int kick_every, bool busy, const DrumLevels& levels) {
  constexpr int kC2 = 12, kG2 = 19;  // module notes the drum samples are made for
  const int bar = s.meter.bar;
  for (int row = 0; row < s.rows(); row += 2) {
    const int step = row % bar;
    if (step % kick_every == 0) {
      w.note(row, kDrums, kSampleKick, kC2);
      w.effect(row, kDrums, kVolume, levels.kick);
      // The kick and bells share one channel, so a kick row takes no bells.
      continue;
    }
    const bool on_beat = step % s.meter.beat == 0;
    // With 16-row bars and a kick every 8, this leaves bells on steps 4, 12 and 14; busy adds 2, 6
    // and 10.
    if (!busy && !on_beat && step != bar - 2) continue;
    w.note(row, kDrums, kSampleSleighBells, kG2);
    w.effect(row, kDrums, kVolume, on_beat ? levels.bells_on_beat : levels.bells_off_beat);
  }
}

}  // namespace compose
