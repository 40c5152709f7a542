// The shelf's arrangements. Each song is its sections one after another from row 0 (a section
// need not fill its last pattern: the next goes on in it), an opening bar where the tune starts
// on an upbeat, and a B00 jump on the song's last row back to the start. The last time through,
// the tune ends on its final note instead of the next upbeat.
#include "carols.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "instruments.h"
#include "score.h"

namespace compose {
namespace {

constexpr Meter kFourFour{16, 4}, kThreeFour{12, 4}, kSixEight{12, 6};

namespace level {
constexpr int kLead = 28, kLeadStrong = 32, kBass = 40, kBassBounce = 37;
constexpr int kArpeggioAccent = 20, kArpeggio = 14, kArpeggioUnder = 11, kHarmony = 26;
constexpr DrumLevels kDrumsLight{26, 22, 13}, kDrumsBusy{26, 30, 19};
}  // namespace level

class Song {
 public:
  Song(std::string title, int speed, int tempo) : speed_(speed), tempo_(tempo) {
    m_.title = std::move(title);
    m_.samples = {instrument_lead(), instrument_bass(), instrument_celesta(), instrument_kick(),
                  instrument_sleigh_bells()};
    m_.samples[kSampleBass - 1].volume = level::kBass;
    m_.samples[kSampleKick - 1].volume = level::kDrumsLight.kick;
  }
  // A writer for the next section, which the song then holds.
  Writer add(const Section& s) {
    const int first = rows_;
    rows_ += s.rows();
    m_.patterns.resize(static_cast<std::size_t>((rows_ + kRows - 1) / kRows));
    return Writer(m_.patterns, first);
  }
  Module finish() {
    Writer w(m_.patterns, 0);
    // Speed and tempo on the first row, in cells without a command or whose volume command is
    // the sample's own.
    int placed = 0;
    for (int ch = 0; ch < kChannels && placed < 2; ++ch) {
      Cell& c = w.at(0, static_cast<Channel>(ch));
      const int param = placed == 0 ? speed_ : tempo_;
      if (c.effect == 0 && c.param == 0) {
        w.effect(0, static_cast<Channel>(ch), kSpeedTempo, param);
      } else if (c.effect == kVolume && c.sample > 0 && m_.samples[c.sample - 1].volume == c.param) {
        w.effect_over_volume(0, static_cast<Channel>(ch), kSpeedTempo, param, m_.samples[c.sample - 1]);
      } else {
        continue;
      }
      ++placed;
    }
    if (placed < 2) throw std::logic_error("no room for speed and tempo on the first row");
    // B00 on the final row, in the first channel free there: libmodplug only loops a song that
    // jumps back.
    for (int ch = 0;; ++ch) {
      if (ch == kChannels) throw std::logic_error("no room for the jump on the last row");
      const Cell& c = w.at(rows_ - 1, static_cast<Channel>(ch));
      if (c.effect == 0 && c.param == 0) {
        w.effect(rows_ - 1, static_cast<Channel>(ch), kJump, 0);
        break;
      }
    }
    m_.order.clear();
    for (int p = 0; p < static_cast<int>(m_.patterns.size()); ++p) m_.order.push_back(p);
    return m_;
  }

 private:
  Module m_;
  int rows_ = 0;
  int speed_, tempo_;
};

// How one time through a tune is played. Held bass notes (and kicks, and the ripple's accents)
// come every `held` rows: a half note in 4/4, a bar in 3/4, a dotted quarter in 6/8.
struct Style {
  bool strong;                                       // the lead a little louder than the first time
  bool bounce;                                       // bass on every beat, short, instead of held notes
  enum { kRipple, kSing, kSingOverRipple } celesta;  // rippling above, singing under, or both
  enum { kNone, kLight, kBusy } drums;
};
constexpr Style kFirst{false, false, Style::kRipple, Style::kNone},
    kFirstBells{false, false, Style::kRipple, Style::kLight},
    kSinging{true, false, Style::kSingOverRipple, Style::kNone}, kBouncing{true, true, Style::kSing, Style::kBusy},
    kBouncingRipple{true, true, Style::kRipple, Style::kLight};

void play(Song& song, const Section& s, const Style& style, int held, int ripple_low) {
  Writer w = song.add(s);
  write_lead(w, s, style.strong ? level::kLeadStrong : level::kLead);
  if (style.bounce)
    write_bass(w, s, s.meter.beat, 2, 2, level::kBassBounce);
  else
    write_bass(w, s, held, held - 1, 3, level::kBass);
  if (style.celesta == Style::kRipple)
    write_celesta_arpeggio(w, s, ripple_low, held, level::kArpeggioAccent, level::kArpeggio);
  if (style.celesta != Style::kRipple) write_celesta_harmony(w, s, 60, level::kHarmony);
  // Under the singing the ripple goes on softly in the drums' channel.
  if (style.celesta == Style::kSingOverRipple)
    write_celesta_arpeggio(w, s, ripple_low, held, level::kArpeggio, level::kArpeggioUnder, kDrums);
  else if (style.drums != Style::kNone)
    write_drums(w, s, held, style.drums == Style::kBusy,
                style.drums == Style::kBusy ? level::kDrumsBusy : level::kDrumsLight);
}

// A tune and how it is played: its melody but the last bar, which is `again` before another time
// through (ending on the next upbeat) and `last` the last time; an upbeat tune opens with a bar of
// its chord and the upbeat.
struct Score {
  const char* title;
  Meter meter;
  int speed, tempo;
  const char* upbeat;  // the opening bar, or nullptr
  std::string melody;
  const char* again;
  const char* last;
  const char* chords;
  int held, ripple_low;
  std::vector<Style> times;
};

Module arrange(const Score& score) {
  Song song(score.title, score.speed, score.tempo);
  if (score.upbeat) play(song, parse_section(score.meter, score.upbeat, "F"), kFirst, score.held, score.ripple_low);
  const Section again = parse_section(score.meter, score.melody + score.again, score.chords);
  const Section last = parse_section(score.meter, score.melody + score.last, score.chords);
  for (std::size_t time = 0; time < score.times.size(); ++time)
    play(song, time + 1 < score.times.size() ? again : last, score.times[time], score.held, score.ripple_low);
  return song.finish();
}

}  // namespace

std::vector<ShelfTune> shelf_tunes() {
  const std::string deck =
      "C5/6 Bb4/2 A4/4 G4/4 | F4/4 G4/4 A4/4 F4/4 | G4/2 A4/2 Bb4/2 G4/2 A4/6 G4/2 | F4/4 E4/4 F4/8 | ";
  const std::pair<const char*, Score> scores[] = {
      // Key of C; a dotted quarter (6 rows) lasts 1.07 s. Bass in dotted quarters, the celesta
      // rippling above; from the second verse on it also sings under the tune.
      {"silent_night.mod",
       {.title = "Silent Night",
        .meter = kSixEight,
        .speed = 6,
        .tempo = 84,
        .upbeat = nullptr,
        .melody = "G4/3 A4/1 G4/2 E4/6 | G4/3 A4/1 G4/2 E4/6 | D5/4 D5/2 B4/6 | C5/4 C5/2 G4/6 | "
                  "A4/4 A4/2 C5/3 B4/1 A4/2 | G4/3 A4/1 G4/2 E4/6 | A4/4 A4/2 C5/3 B4/1 A4/2 | G4/3 A4/1 G4/2 E4/6 | "
                  "D5/4 D5/2 F5/3 D5/1 B4/2 | C5/6 E5/6 | C5/3 G4/1 E4/2 G4/3 F4/1 D4/2 | ",
        .again = "C4/12",
        .last = "C4/12",
        .chords = "C C G7 C  F C F C  G7 C C,G7 C",
        .held = 6,
        .ripple_low = 79,
        .times = {kFirst, kSinging, kSinging}}},
      // Key of F; a quarter note lasts 500 ms. First with light bells, then bouncing with the
      // celesta under the tune.
      {"deck_the_halls.mod",
       {.title = "Deck the Halls",
        .meter = kFourFour,
        .speed = 5,
        .tempo = 100,
        .upbeat = nullptr,
        .melody = deck + deck +
                  "G4/6 A4/2 Bb4/4 G4/4 | A4/6 Bb4/2 C5/4 G4/4 | A4/2 B4/2 C5/4 D5/2 E5/2 F5/4 | E5/4 D5/4 C5/8 | "
                  "C5/6 Bb4/2 A4/4 G4/4 | F4/4 G4/4 A4/4 F4/4 | D5/2 D5/2 D5/2 D5/2 C5/6 Bb4/2 | ",
        .again = "A4/4 G4/4 F4/8",
        .last = "A4/4 G4/4 F4/8",
        .chords = "F F C7,F C7,F  F F C7,F C7,F  C7 F,C Dm,G7 C,C7  F F Bb,F C7,F",
        .held = 8,
        .ripple_low = 77,
        .times = {kFirstBells, kBouncing}}},
      // Key of F; a quarter note lasts 600 ms. The celesta rippling above; then singing under the
      // tune; last the bass on every beat, a soft kick on the downbeat and bells on the other beats.
      {"o_christmas_tree.mod",
       {.title = "O Christmas Tree",
        .meter = kThreeFour,
        .speed = 6,
        .tempo = 100,
        .upbeat = "r/8 C4/4",
        .melody = "F4/3 F4/1 F4/6 G4/2 | A4/3 A4/1 A4/6 A4/2 | G4/2 A4/2 Bb4/4 E4/4 | G4/4 F4/4 C5/4 | "
                  "C5/2 A4/2 D5/6 C5/2 | C5/2 Bb4/2 Bb4/6 Bb4/2 | Bb4/2 G4/2 C5/6 Bb4/2 | Bb4/4 A4/4 C4/4 | "
                  "F4/3 F4/1 F4/6 G4/2 | A4/3 A4/1 A4/6 A4/2 | G4/2 A4/2 Bb4/4 E4/4 | ",
        .again = "G4/4 F4/4 C4/4",
        .last = "G4/4 F4/8",
        .chords = "F F C7 C7,F,F  F,Bb,F C7 C7 C7,F,F  F F C7 C7,F,F",
        .held = 12,
        .ripple_low = 77,
        .times = {kFirst, kSinging, kBouncingRipple}}},
      // Key of F; a quarter note lasts 455 ms. The middle time: bass on every beat, the celesta
      // under the tune, bells between the beats.
      {"we_wish_you.mod",
       {.title = "We Wish You a Merry",
        .meter = kThreeFour,
        .speed = 5,
        .tempo = 110,
        .upbeat = "r/8 C4/4",
        .melody = "F4/4 F4/2 G4/2 F4/2 E4/2 | D4/4 D4/4 D4/4 | G4/4 G4/2 A4/2 G4/2 F4/2 | E4/4 C4/4 C4/4 | "
                  "A4/4 A4/2 Bb4/2 A4/2 G4/2 | F4/4 D4/4 C4/2 C4/2 | D4/4 G4/4 E4/4 | F4/8 C4/4 | "
                  "F4/4 F4/4 F4/4 | E4/8 E4/4 | F4/4 E4/4 D4/4 | C4/8 G4/4 | "
                  "A4/4 G4/4 F4/4 | C5/4 C4/4 C4/2 C4/2 | D4/4 G4/4 E4/4 | ",
        .again = "F4/8 C4/4",
        .last = "F4/12",
        .chords = "F Bb G7 C7 A7 Dm Bb,C7,C7 F  F C7 Dm C F F Bb,C7,C7 F",
        .held = 12,
        .ripple_low = 77,
        .times = {kFirstBells, kBouncing, kFirstBells}}},
      // Key of F; a quarter note lasts 625 ms. The celesta rippling above; then it sings under the
      // tune, the ripple softer below it.
      {"auld_lang_syne.mod",
       {.title = "Auld Lang Syne",
        .meter = kFourFour,
        .speed = 6,
        .tempo = 96,
        .upbeat = "r/12 C4/4",
        .melody = "F4/6 F4/2 F4/4 A4/4 | G4/6 F4/2 G4/4 A4/4 | F4/6 F4/2 A4/4 C5/4 | D5/12 D5/4 | "
                  "C5/6 A4/2 A4/4 F4/4 | G4/6 F4/2 G4/4 A4/4 | F4/6 D4/2 D4/4 C4/4 | F4/12 D5/4 | "
                  "C5/6 A4/2 A4/4 F4/4 | G4/6 F4/2 G4/4 D5/4 | C5/6 A4/2 A4/4 C5/4 | D5/12 D5/4 | "
                  "C5/6 A4/2 A4/4 F4/4 | G4/6 F4/2 G4/4 A4/4 | F4/6 D4/2 D4/4 C4/4 | ",
        .again = "F4/12 C4/4",
        .last = "F4/16",
        .chords = "F C7 F,F7 Bb  F C7 Bb,C7 F  F C7 F,F7 Bb  F C7 Bb,C7 F",
        .held = 8,
        .ripple_low = 77,
        .times = {kFirst, kSinging}}},
  };
  std::vector<ShelfTune> tunes;
  for (const auto& [file, score] : scores) tunes.push_back({file, arrange(score)});
  return tunes;
}

}  // namespace compose
