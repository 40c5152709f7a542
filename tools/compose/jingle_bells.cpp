// The arrangement. One row is a sixteenth note; a bar is 16 rows, a pattern four bars, and each
// section (verse, chorus) sixteen bars. At speed 5 and tempo 140 a quarter note lasts 357 ms.
// Melodies are written as "pitch/sixteenths" tokens with bars between '|'; chords per bar, or two
// per bar split by a comma.
#include "jingle_bells.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "instruments.h"

namespace compose {
namespace {

constexpr int kBar = 16, kBars = 16, kSectionRows = kBar * kBars, kPatternsPerSection = kSectionRows / kRows;
constexpr int kSpeed = 5, kTempo = 140;
enum Channel { kLead = 0, kBass = 1, kBell = 2, kDrums = 3 };
enum SampleNumber { kSampleLead = 1, kSampleBass, kSampleCelesta, kSampleKick, kSampleSleighBells };
enum Effect { kVibrato = 0x4, kJump = 0xB, kVolume = 0xC, kExtended = 0xE, kSpeedTempo = 0xF };
constexpr int kNoteCut = 0xC0;  // extended effect ECx: silence the channel at tick x
constexpr int kC2 = 12, kG2 = 19;  // module notes the drum samples are made for

// Channel volumes (0..64). The card plays at master volume 512, which is loud: these leave the
// mix about 4 dB under full scale, with the left (lead, drums) and right (bass, celesta) in balance.
namespace level {
constexpr int kLeadVerse = 28, kLeadChorus = 32;
constexpr int kBassVerse = 42, kBassChorus = 39;
constexpr int kArpeggioAccent = 22, kArpeggio = 16, kHarmony = 28;
constexpr int kKick = 28, kBellsOnBeat = 34, kBellsOffBeat = 21, kBellsVerseOnBeat = 24, kBellsVerseOffBeat = 14;
}  // namespace level

struct Note {
  int pitch;  // MIDI
  int start, length;  // rows from the start of the section
};

struct Chord {
  int root;  // pitch class
  std::vector<int> intervals;
};

// "C", "F#", "Bb": the pitch class and how many characters it took.
int parse_pitch_class(std::string_view s, std::size_t& used) {
  static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int pc = kSteps[std::toupper(static_cast<unsigned char>(s.at(0))) - 'A'];
  used = 1;
  if (s.size() > 1 && s[1] == '#') ++pc, ++used;
  if (s.size() > 1 && s[1] == 'b') --pc, ++used;
  return (pc + 12) % 12;
}

// "E5" is MIDI 76.
int parse_pitch(std::string_view s) {
  std::size_t used = 0;
  const int pc = parse_pitch_class(s, used);
  const int octave = std::stoi(std::string(s.substr(used)));
  return pc + 12 * (octave + 1) + (s[used - 1] == 'b' && pc == 11 ? -12 : 0) + (s[used - 1] == '#' && pc == 0 ? 12 : 0);
}

std::vector<Note> parse_melody(std::string_view text) {
  std::vector<Note> notes;
  std::istringstream in{std::string(text)};
  std::string token;
  int row = 0, bar_start = 0;
  while (in >> token) {
    if (token == "|") {
      if (row - bar_start != kBar) throw std::logic_error("melody bar of wrong length before row " + std::to_string(row));
      bar_start = row;
      continue;
    }
    const std::size_t slash = token.find('/');
    const int length = std::stoi(token.substr(slash + 1));
    if (token[0] != 'r') notes.push_back({parse_pitch(token.substr(0, slash)), row, length});
    row += length;
  }
  if (row != kSectionRows || row - bar_start != kBar) throw std::logic_error("melody is not sixteen full bars");
  return notes;
}

Chord parse_chord(std::string_view s) {
  std::size_t used = 0;
  Chord c{parse_pitch_class(s, used), {}};
  const std::string_view quality = s.substr(used);
  if (quality.empty()) c.intervals = {0, 4, 7};
  else if (quality == "m") c.intervals = {0, 3, 7};
  else if (quality == "7") c.intervals = {0, 4, 7, 10};
  else if (quality == "m7") c.intervals = {0, 3, 7, 10};
  else throw std::logic_error("unknown chord " + std::string(s));
  return c;
}

// One chord per half bar.
std::vector<Chord> parse_chords(std::string_view text) {
  std::vector<Chord> halves;
  std::istringstream in{std::string(text)};
  std::string bar;
  while (in >> bar) {
    const std::size_t comma = bar.find(',');
    const Chord first = parse_chord(bar.substr(0, comma));
    halves.push_back(first);
    halves.push_back(comma == std::string::npos ? first : parse_chord(bar.substr(comma + 1)));
  }
  if (halves.size() != 2 * kBars) throw std::logic_error("chords do not cover sixteen bars");
  return halves;
}

const Chord& chord_at(const std::vector<Chord>& halves, int row) { return halves[row / (kBar / 2)]; }

int pitch_in(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

struct Section {
  std::vector<Note> melody;
  std::vector<Chord> chords;
};

// Verse: "Dashing through the snow ..." (key of C).
Section verse() {
  return {parse_melody("G4/4 E5/4 D5/4 C5/4 | G4/12 G4/2 G4/2 | G4/4 E5/4 D5/4 C5/4 | A4/16 | "
                       "A4/4 F5/4 E5/4 D5/4 | B4/16 | G5/4 G5/4 F5/4 D5/4 | E5/16 | "
                       "G4/4 E5/4 D5/4 C5/4 | G4/16 | G4/4 E5/4 D5/4 C5/4 | A4/12 A4/4 | "
                       "A4/4 F5/4 E5/4 D5/4 | G5/4 G5/4 G5/4 G5/4 | A5/4 G5/4 F5/4 D5/4 | C5/12 r/4"),
          parse_chords("C C C F  F G G7 C  C C C F  F G Dm7,G7 C")};
}

// Chorus: "Jingle bells, jingle bells ...".
Section chorus() {
  return {parse_melody("E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | "
                       "F5/4 F5/4 F5/6 F5/2 | F5/4 E5/4 E5/4 E5/2 E5/2 | E5/4 D5/4 D5/4 E5/4 | D5/8 G5/8 | "
                       "E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | "
                       "F5/4 F5/4 F5/4 F5/4 | F5/4 E5/4 E5/4 E5/2 E5/2 | G5/4 G5/4 F5/4 D5/4 | C5/16"),
          parse_chords("C C C C  F C D7 G7  C C C C  F C G7 C")};
}

class Writer {
 public:
  Writer(std::vector<Pattern>& patterns, int first) : patterns_(patterns), first_(first) {}
  Cell& at(int row, Channel ch) { return patterns_[first_ + row / kRows].rows[row % kRows][ch]; }
  void note(int row, Channel ch, int sample, int module_note) {
    if (module_note < 0 || module_note > 35) throw std::logic_error("note out of the module's range");
    Cell& c = at(row, ch);
    c.sample = sample;
    c.note = module_note;
  }
  void effect(int row, Channel ch, int effect, int param) {
    Cell& c = at(row, ch);
    if (c.effect || c.param) throw std::logic_error("two effects in one cell");
    c.effect = effect;
    c.param = param;
  }
  // Puts a command where a note's volume command was. Only allowed when that volume is the
  // sample's own, which the note then gets anyway.
  void effect_over_volume(int row, Channel ch, int effect, int param, const Sample& sample) {
    Cell& c = at(row, ch);
    if (c.effect != kVolume || c.param != sample.volume) throw std::logic_error("the volume command is needed");
    c.effect = effect;
    c.param = param;
  }

 private:
  std::vector<Pattern>& patterns_;
  int first_;
};

void write_lead(Writer& w, const Section& s, int volume) {
  for (const Note& n : s.melody) {
    w.note(n.start, kLead, kSampleLead, n.pitch - kLeadC1);
    if (n.length > 1) w.effect(n.start, kLead, kVolume, volume);
    // Long notes get a gentle vibrato once they have settled (speed 5, depth 2; 400 continues it).
    if (n.length >= 8)
      for (int r = n.start + 4; r < n.start + n.length - 1; ++r) w.effect(r, kLead, kVibrato, r == n.start + 4 ? 0x52 : 0);
    // A short breath before the next note, so repeated notes are heard as such.
    if (n.length > 1) w.effect(n.start + n.length - 1, kLead, kExtended, kNoteCut | 3);
  }
}

int bass_root(const Chord& c) { return pitch_in(c.root, 36); }
int bass_fifth(const Chord& c) {
  const int up = bass_root(c) + 7;
  return up <= 48 ? up : up - 12;
}

// Verse: root and fifth in half notes. Chorus: root, fifth, root, fifth in short quarter notes.
void write_bass(Writer& w, const Section& s, bool bounce, int volume) {
  for (int half = 0; half < 2 * kBars; ++half) {
    const Chord& c = s.chords[half];
    const bool new_chord = half % 2 == 0 || s.chords[half - 1].intervals != c.intervals || s.chords[half - 1].root != c.root;
    const int row = half * (kBar / 2);
    if (!bounce) {
      w.note(row, kBass, kSampleBass, (new_chord ? bass_root(c) : bass_fifth(c)) - kBassC1);
      w.effect(row, kBass, kVolume, volume);
      w.effect(row + 7, kBass, kExtended, kNoteCut | 3);
      continue;
    }
    for (int beat = 0; beat < 2; ++beat) {
      w.note(row + beat * 4, kBass, kSampleBass, (beat == 0 ? bass_root(c) : bass_fifth(c)) - kBassC1);
      w.effect(row + beat * 4, kBass, kVolume, volume);
      w.effect(row + beat * 4 + 2, kBass, kExtended, kNoteCut | 2);
    }
  }
}

// Verse: the celesta ripples through each chord in eighth notes above the tune.
void write_celesta_arpeggio(Writer& w, const Section& s) {
  for (int bar = 0; bar < kBars; ++bar)
    for (int eighth = 0; eighth < 8; ++eighth) {
      const int row = bar * kBar + eighth * 2;
      const Chord& c = chord_at(s.chords, row);
      std::vector<int> tones;
      for (int iv : c.intervals) tones.push_back(pitch_in(c.root + iv, 79));
      std::sort(tones.begin(), tones.end());
      // Up and down: 0 1 2 1 0 1 2 1 for a triad, 0 1 2 3 2 1 0 1 for a seventh chord.
      const int span = static_cast<int>(tones.size()) - 1, cycle = 2 * span, k = eighth % cycle;
      const int pitch = tones[k <= span ? k : cycle - k];
      w.note(row, kBell, kSampleCelesta, pitch - kCelestaC1);
      w.effect(row, kBell, kVolume, eighth % 4 == 0 ? level::kArpeggioAccent : level::kArpeggio);
    }
}

// Chorus: the celesta sings a chord tone a third or more below each melody note.
void write_celesta_harmony(Writer& w, const Section& s) {
  for (const Note& n : s.melody) {
    const Chord& c = chord_at(s.chords, n.start);
    int best = -1;
    for (int iv : c.intervals)
      for (int p = pitch_in(c.root + iv, 60); p <= n.pitch - 3; p += 12) best = std::max(best, p);
    w.note(n.start, kBell, kSampleCelesta, best - kCelestaC1);
    w.effect(n.start, kBell, kVolume, level::kHarmony);
  }
}

// Kick on beats one and three; sleigh bells between, busier in the chorus.
void write_drums(Writer& w, bool busy) {
  for (int bar = 0; bar < kBars; ++bar) {
    const int row = bar * kBar;
    for (int beat : {0, 8}) {
      w.note(row + beat, kDrums, kSampleKick, kC2);
      w.effect(row + beat, kDrums, kVolume, level::kKick);
    }
    for (int step : {2, 4, 6, 10, 12, 14}) {
      const bool on_beat = step % 4 == 0;
      if (!busy && !on_beat && step != 14) continue;
      w.note(row + step, kDrums, kSampleSleighBells, kG2);
      w.effect(row + step, kDrums, kVolume,
               busy ? (on_beat ? level::kBellsOnBeat : level::kBellsOffBeat)
                    : (on_beat ? level::kBellsVerseOnBeat : level::kBellsVerseOffBeat));
    }
  }
}

}  // namespace

Module jingle_bells() {
  Module m;
  m.title = "Jingle Bells";
  m.samples = {instrument_lead(), instrument_bass(), instrument_celesta(), instrument_kick(), instrument_sleigh_bells()};
  // The samples' own volumes match the song's first notes, whose cells carry speed and tempo.
  m.samples[kSampleBass - 1].volume = level::kBassVerse;
  m.samples[kSampleKick - 1].volume = level::kKick;

  // Patterns 0-3 verse, 4-7 chorus, 8 the chorus's last four bars again with the jump home.
  m.patterns.resize(2 * kPatternsPerSection + 1);
  const Section v = verse(), c = chorus();
  Writer verse_writer(m.patterns, 0);
  write_lead(verse_writer, v, level::kLeadVerse);
  write_bass(verse_writer, v, false, level::kBassVerse);
  write_celesta_arpeggio(verse_writer, v);
  write_drums(verse_writer, false);
  verse_writer.effect_over_volume(0, kDrums, kSpeedTempo, kSpeed, m.samples[kSampleKick - 1]);
  verse_writer.effect_over_volume(0, kBass, kSpeedTempo, kTempo, m.samples[kSampleBass - 1]);

  Writer chorus_writer(m.patterns, kPatternsPerSection);
  write_lead(chorus_writer, c, level::kLeadChorus);
  write_bass(chorus_writer, c, true, level::kBassChorus);
  write_celesta_harmony(chorus_writer, c);
  write_drums(chorus_writer, true);

  const int last = 2 * kPatternsPerSection;
  m.patterns[last] = m.patterns[last - 1];
  Writer last_writer(m.patterns, last);
  // B00 on the final row: libmodplug only loops a song that jumps back.
  last_writer.effect(kRows - 1, kBass, kJump, 0);

  m.order = {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, last};
  return m;
}

}  // namespace compose
