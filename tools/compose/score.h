// The tunes' common score: melodies and chords written as text, and the parts an arrangement is
// made of (lead, bass, celesta, drums), written into a module's patterns row by row. One row is a
// sixteenth note. Melodies are "pitch/sixteenths" tokens ("E5/4", "r/2" for a rest) with bars
// between '|'; chords are one token per bar ("C", "Dm7"), or parts of a bar split by commas
// ("F,C7" halves, "C7,F,F" beats of three).
#pragma once

#include <string_view>
#include <vector>

#include "mod_file.h"

namespace compose {

enum Channel { kLead = 0, kBass = 1, kBell = 2, kDrums = 3 };
enum SampleNumber { kSampleLead = 1, kSampleBass, kSampleCelesta, kSampleKick, kSampleSleighBells };
enum Effect { kVibrato = 0x4, kJump = 0xB, kVolume = 0xC, kExtended = 0xE, kSpeedTempo = 0xF };

struct Note {
  int pitch;          // MIDI
  int start, length;  // rows from the start of the section
};

struct Chord {
  int root;  // pitch class
  std::vector<int> intervals;
  int start, length;  // rows from the start of the section
};

struct Meter {
  int bar;   // rows in a bar: 16 for 4/4, 12 for 3/4 and 6/8
  int beat;  // rows in a beat: 4 for a quarter note, 6 for a dotted quarter
};

struct Section {
  Meter meter;
  int bars = 0;
  std::vector<Note> melody;
  std::vector<Chord> chords;
  int rows() const { return bars * meter.bar; }
  const Chord& chord_at(int row) const;
};

// A section from its melody and chords; throws std::logic_error on a bar of the wrong length or
// chords that do not cover the melody's bars.
Section parse_section(Meter meter, std::string_view melody, std::string_view chords);

// "E5" is MIDI 76.
int parse_pitch(std::string_view s);

// The lowest pitch of class pc at or above low.
int pitch_in(int pc, int low);

// Writes cells from a row of the song on (rows past a pattern's end go on into the next pattern).
class Writer {
 public:
  Writer(std::vector<Pattern>& patterns, int first_row) : patterns_(patterns), first_(first_row) {}
  Cell& at(int row, Channel ch);
  void note(int row, Channel ch, int sample, int module_note);
  void effect(int row, Channel ch, int effect, int param);
  // Puts a command where a note's volume command was. Only allowed when that volume is the
  // sample's own, which the note then gets anyway.
  void effect_over_volume(int row, Channel ch, int effect, int param, const Sample& sample);

 private:
  std::vector<Pattern>& patterns_;
  int first_;
};

// The melody on the soft square lead: long notes get a gentle vibrato, each note a short breath
// before the next.
void write_lead(Writer& w, const Section& s, int volume);

// Bass every `every` rows: the root where a chord starts, its fifth after; each note cut `cut`
// rows after it starts (ECx at tick 3 on that row).
void write_bass(Writer& w, const Section& s, int every, int cut, int tick, int volume);

// The celesta rippling up and down through each chord in eighth notes, from `low` up; louder on
// rows that are multiples of accent_every.
void write_celesta_arpeggio(Writer& w, const Section& s, int low, int accent_every, int accent, int volume,
                            Channel ch = kBell);

// The celesta singing a chord tone a third or more below each melody note, from `low` up.
void write_celesta_harmony(Writer& w, const Section& s, int low, int volume, Channel ch = kBell);

// Kick every kick_every rows; sleigh bells on the other eighth notes (busy), or on the other beats
// and the bar's last eighth (not busy).
struct DrumLevels {
  int kick, bells_on_beat, bells_off_beat;
};
void write_drums(Writer& w, const Section& s, int kick_every, bool busy, const DrumLevels& levels);

}  // namespace compose
