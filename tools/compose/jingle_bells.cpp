// The arrangement. One row is a sixteenth note; a bar is 16 rows, a pattern four bars, and each
// section (verse, chorus) sixteen bars. At speed 5 and tempo 140 a quarter note lasts 357 ms.
#include "jingle_bells.h"

#include "instruments.h"
#include "score.h"

namespace compose {
namespace {

constexpr Meter kFourFour{16, 4};
constexpr int kBar = 16, kSectionRows = kBar * 16, kPatternsPerSection = kSectionRows / kRows;
constexpr int kSpeed = 5, kTempo = 140;

// Channel volumes (0..64). The card plays at master volume 512, which is loud: these leave the
// mix about 4 dB under full scale, with the left (lead, drums) and right (bass, celesta) in balance.
namespace level {
constexpr int kLeadVerse = 28, kLeadChorus = 32;
constexpr int kBassVerse = 42, kBassChorus = 39;
constexpr int kArpeggioAccent = 22, kArpeggio = 16, kHarmony = 28;
constexpr int kKick = 28, kBellsOnBeat = 34, kBellsOffBeat = 21, kBellsVerseOnBeat = 24, kBellsVerseOffBeat = 14;
}  // namespace level

// Verse: "Dashing through the snow ..." (key of C).
Section verse() {
  return parse_section(kFourFour,
                       "G4/4 E5/4 D5/4 C5/4 | G4/12 G4/2 G4/2 | G4/4 E5/4 D5/4 C5/4 | A4/16 | "
                       "A4/4 F5/4 E5/4 D5/4 | B4/16 | G5/4 G5/4 F5/4 D5/4 | E5/16 | "
                       "G4/4 E5/4 D5/4 C5/4 | G4/16 | G4/4 E5/4 D5/4 C5/4 | A4/12 A4/4 | "
                       "A4/4 F5/4 E5/4 D5/4 | G5/4 G5/4 G5/4 G5/4 | A5/4 G5/4 F5/4 D5/4 | C5/12 r/4",
                       "C C C F  F G G7 C  C C C F  F G Dm7,G7 C");
}

// Chorus: "Jingle bells, jingle bells ...".
Section chorus() {
  return parse_section(kFourFour,
                       "E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | "
                       "F5/4 F5/4 F5/6 F5/2 | F5/4 E5/4 E5/4 E5/2 E5/2 | E5/4 D5/4 D5/4 E5/4 | D5/8 G5/8 | "
                       "E5/4 E5/4 E5/8 | E5/4 E5/4 E5/8 | E5/4 G5/4 C5/6 D5/2 | E5/16 | "
                       "F5/4 F5/4 F5/4 F5/4 | F5/4 E5/4 E5/4 E5/2 E5/2 | G5/4 G5/4 F5/4 D5/4 | C5/16",
                       "C C C C  F C D7 G7  C C C C  F C G7 C");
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
  // Verse: root and fifth in half notes; the celesta ripples above the tune; kick on beats one and
  // three, sleigh bells on two and four.
  write_bass(verse_writer, v, 8, 7, 3, level::kBassVerse);
  write_celesta_arpeggio(verse_writer, v, 79, 8, level::kArpeggioAccent, level::kArpeggio);
  write_drums(verse_writer, v, 8, false, {level::kKick, level::kBellsVerseOnBeat, level::kBellsVerseOffBeat});
  verse_writer.effect_over_volume(0, kDrums, kSpeedTempo, kSpeed, m.samples[kSampleKick - 1]);
  verse_writer.effect_over_volume(0, kBass, kSpeedTempo, kTempo, m.samples[kSampleBass - 1]);

  Writer chorus_writer(m.patterns, kPatternsPerSection * kRows);
  write_lead(chorus_writer, c, level::kLeadChorus);
  // Chorus: root, fifth, root, fifth in short quarter notes; the celesta sings under the tune;
  // sleigh bells on every eighth between the kicks.
  write_bass(chorus_writer, c, 4, 2, 2, level::kBassChorus);
  write_celesta_harmony(chorus_writer, c, 60, level::kHarmony);
  write_drums(chorus_writer, c, 8, true, {level::kKick, level::kBellsOnBeat, level::kBellsOffBeat});

  const int last = 2 * kPatternsPerSection;
  m.patterns[last] = m.patterns[last - 1];
  Writer last_writer(m.patterns, last * kRows);
  // B00 on the final row: libmodplug only loops a song that jumps back.
  last_writer.effect(kRows - 1, kBass, kJump, 0);

  m.order = {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, last};
  return m;
}

}  // namespace compose
