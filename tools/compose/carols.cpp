// The shelf's arrangements. Each song is its sections one after another from row 0 (a section
// need not fill its last pattern: the next goes on in it), an opening bar where the tune starts
// on an upbeat, and a B00 jump on the song's last row back to the start. The last time through,
// the tune ends on its final note instead of the next upbeat.
#include "carols.h"

#include <stdexcept>
#include <string>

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
    m_.samples = {instrument_lead(), instrument_bass(), instrument_celesta(), instrument_kick(), instrument_sleigh_bells()};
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

// The bar an upbeat tune starts with: the chord sounding, then the upbeat.
void opening_bar(Song& song, Meter meter, const char* upbeat, const char* chord, int low) {
  const Section s = parse_section(meter, upbeat, chord);
  Writer w = song.add(s);
  write_lead(w, s, level::kLead);
  write_bass(w, s, meter.bar, meter.bar - 1, 3, level::kBass);
  write_celesta_arpeggio(w, s, low, meter.bar, level::kArpeggioAccent, level::kArpeggio);
}

}  // namespace

Module silent_night() {
  // Key of C; a dotted quarter (6 rows) lasts 1.07 s at speed 6, tempo 84.
  const std::string melody =
      "G4/3 A4/1 G4/2 E4/6 | G4/3 A4/1 G4/2 E4/6 | D5/4 D5/2 B4/6 | C5/4 C5/2 G4/6 | "
      "A4/4 A4/2 C5/3 B4/1 A4/2 | G4/3 A4/1 G4/2 E4/6 | A4/4 A4/2 C5/3 B4/1 A4/2 | G4/3 A4/1 G4/2 E4/6 | "
      "D5/4 D5/2 F5/3 D5/1 B4/2 | C5/6 E5/6 | C5/3 G4/1 E4/2 G4/3 F4/1 D4/2 | C4/12";
  const Section verse = parse_section(kSixEight, melody, "C C G7 C  F C F C  G7 C C,G7 C");
  Song song("Silent Night", 6, 84);
  for (int time = 0; time < 3; ++time) {
    Writer w = song.add(verse);
    write_lead(w, verse, time == 0 ? level::kLead : level::kLeadStrong);
    // Bass in dotted quarters, the celesta rippling above; from the second verse on it also sings
    // under the tune.
    write_bass(w, verse, 6, 5, 3, level::kBass);
    write_celesta_arpeggio(w, verse, 79, 6, level::kArpeggioAccent, time == 0 ? level::kArpeggio : level::kArpeggioUnder);
    if (time > 0) write_celesta_harmony(w, verse, 60, level::kHarmony, kDrums);
  }
  return song.finish();
}

Module deck_the_halls() {
  // Key of F; a quarter note lasts 500 ms at speed 5, tempo 100.
  const std::string deck = "C5/6 Bb4/2 A4/4 G4/4 | F4/4 G4/4 A4/4 F4/4 | G4/2 A4/2 Bb4/2 G4/2 A4/6 G4/2 | F4/4 E4/4 F4/8 | ";
  const std::string melody = deck + deck +
                             "G4/6 A4/2 Bb4/4 G4/4 | A4/6 Bb4/2 C5/4 G4/4 | A4/2 B4/2 C5/4 D5/2 E5/2 F5/4 | E5/4 D5/4 C5/8 | "
                             "C5/6 Bb4/2 A4/4 G4/4 | F4/4 G4/4 A4/4 F4/4 | D5/2 D5/2 D5/2 D5/2 C5/6 Bb4/2 | A4/4 G4/4 F4/8";
  const Section s = parse_section(kFourFour, melody,
                                  "F F C7,F C7,F  F F C7,F C7,F  C7 F,C Dm,G7 C,C7  F F Bb,F C7,F");
  Song song("Deck the Halls", 5, 100);
  Writer first = song.add(s);
  write_lead(first, s, level::kLead);
  write_bass(first, s, 8, 7, 3, level::kBass);
  write_celesta_arpeggio(first, s, 77, 8, level::kArpeggioAccent, level::kArpeggio);
  write_drums(first, s, 8, false, level::kDrumsLight);
  Writer second = song.add(s);
  write_lead(second, s, level::kLeadStrong);
  write_bass(second, s, 4, 2, 2, level::kBassBounce);
  write_celesta_harmony(second, s, 60, level::kHarmony);
  write_drums(second, s, 8, true, level::kDrumsBusy);
  return song.finish();
}

Module o_christmas_tree() {
  // Key of F; a quarter note lasts 600 ms at speed 6, tempo 100.
  const std::string body =
      "F4/3 F4/1 F4/6 G4/2 | A4/3 A4/1 A4/6 A4/2 | G4/2 A4/2 Bb4/4 E4/4 | G4/4 F4/4 C5/4 | "
      "C5/2 A4/2 D5/6 C5/2 | C5/2 Bb4/2 Bb4/6 Bb4/2 | Bb4/2 G4/2 C5/6 Bb4/2 | Bb4/4 A4/4 C4/4 | "
      "F4/3 F4/1 F4/6 G4/2 | A4/3 A4/1 A4/6 A4/2 | G4/2 A4/2 Bb4/4 E4/4 | ";
  const std::string chords = "F F C7 C7,F,F  F,Bb,F C7 C7 C7,F,F  F F C7 C7,F,F";
  const Section again = parse_section(kThreeFour, body + "G4/4 F4/4 C4/4", chords);
  const Section last = parse_section(kThreeFour, body + "G4/4 F4/8", chords);
  Song song("O Christmas Tree", 6, 100);
  opening_bar(song, kThreeFour, "r/8 C4/4", "F", 77);
  // First the celesta rippling above; then singing under the tune with the ripple softer below
  // it; last with a soft kick on the downbeat and bells on the other beats.
  Writer first = song.add(again);
  write_lead(first, again, level::kLead);
  write_bass(first, again, 12, 11, 3, level::kBass);
  write_celesta_arpeggio(first, again, 77, 12, level::kArpeggioAccent, level::kArpeggio);
  Writer second = song.add(again);
  write_lead(second, again, level::kLeadStrong);
  write_bass(second, again, 12, 11, 3, level::kBass);
  write_celesta_harmony(second, again, 60, level::kHarmony);
  write_celesta_arpeggio(second, again, 77, 12, level::kArpeggio, level::kArpeggioUnder, kDrums);
  Writer third = song.add(last);
  write_lead(third, last, level::kLeadStrong);
  write_bass(third, last, 4, 2, 2, level::kBassBounce);
  write_celesta_arpeggio(third, last, 77, 12, level::kArpeggioAccent, level::kArpeggio);
  write_drums(third, last, 12, false, level::kDrumsLight);
  return song.finish();
}

Module we_wish_you() {
  // Key of F; a quarter note lasts 455 ms at speed 5, tempo 110.
  const std::string verse =
      "F4/4 F4/2 G4/2 F4/2 E4/2 | D4/4 D4/4 D4/4 | G4/4 G4/2 A4/2 G4/2 F4/2 | E4/4 C4/4 C4/4 | "
      "A4/4 A4/2 Bb4/2 A4/2 G4/2 | F4/4 D4/4 C4/2 C4/2 | D4/4 G4/4 E4/4 | F4/8 C4/4 | ";
  const std::string chorus =
      "F4/4 F4/4 F4/4 | E4/8 E4/4 | F4/4 E4/4 D4/4 | C4/8 G4/4 | "
      "A4/4 G4/4 F4/4 | C5/4 C4/4 C4/2 C4/2 | D4/4 G4/4 E4/4 | ";
  const std::string chords = "F Bb G7 C7 A7 Dm Bb,C7,C7 F  F C7 Dm C F F Bb,C7,C7 F";
  const Section again = parse_section(kThreeFour, verse + chorus + "F4/8 C4/4", chords);
  const Section last = parse_section(kThreeFour, verse + chorus + "F4/12", chords);
  Song song("We Wish You a Merry", 5, 110);
  opening_bar(song, kThreeFour, "r/8 C4/4", "F", 77);
  for (int time = 0; time < 3; ++time) {
    const Section& s = time < 2 ? again : last;
    Writer w = song.add(s);
    write_lead(w, s, time == 0 ? level::kLead : level::kLeadStrong);
    if (time == 1) {
      // The middle time: bass on every beat, the celesta under the tune, bells between the beats.
      write_bass(w, s, 4, 2, 2, level::kBassBounce);
      write_celesta_harmony(w, s, 60, level::kHarmony);
      write_drums(w, s, 12, true, level::kDrumsBusy);
    } else {
      write_bass(w, s, 12, 11, 3, level::kBass);
      write_celesta_arpeggio(w, s, 77, 12, level::kArpeggioAccent, level::kArpeggio);
      write_drums(w, s, 12, false, level::kDrumsLight);
    }
  }
  return song.finish();
}

Module auld_lang_syne() {
  // Key of F; a quarter note lasts 625 ms at speed 6, tempo 96.
  const std::string body =
      "F4/6 F4/2 F4/4 A4/4 | G4/6 F4/2 G4/4 A4/4 | F4/6 F4/2 A4/4 C5/4 | D5/12 D5/4 | "
      "C5/6 A4/2 A4/4 F4/4 | G4/6 F4/2 G4/4 A4/4 | F4/6 D4/2 D4/4 C4/4 | F4/12 D5/4 | "
      "C5/6 A4/2 A4/4 F4/4 | G4/6 F4/2 G4/4 D5/4 | C5/6 A4/2 A4/4 C5/4 | D5/12 D5/4 | "
      "C5/6 A4/2 A4/4 F4/4 | G4/6 F4/2 G4/4 A4/4 | F4/6 D4/2 D4/4 C4/4 | ";
  const std::string chords = "F C7 F,F7 Bb  F C7 Bb,C7 F  F C7 F,F7 Bb  F C7 Bb,C7 F";
  const Section again = parse_section(kFourFour, body + "F4/12 C4/4", chords);
  const Section last = parse_section(kFourFour, body + "F4/16", chords);
  Song song("Auld Lang Syne", 6, 96);
  opening_bar(song, kFourFour, "r/12 C4/4", "F", 77);
  // First the celesta rippling above; then it sings under the tune, the ripple softer below it.
  Writer first = song.add(again);
  write_lead(first, again, level::kLead);
  write_bass(first, again, 8, 7, 3, level::kBass);
  write_celesta_arpeggio(first, again, 77, 8, level::kArpeggioAccent, level::kArpeggio);
  Writer second = song.add(last);
  write_lead(second, last, level::kLeadStrong);
  write_bass(second, last, 8, 7, 3, level::kBass);
  write_celesta_harmony(second, last, 60, level::kHarmony);
  write_celesta_arpeggio(second, last, 77, 8, level::kArpeggio, level::kArpeggioUnder, kDrums);
  return song.finish();
}

const std::vector<ShelfTune>& shelf_tunes() {
  static const std::vector<ShelfTune> tunes = {{"silent_night.mod", silent_night},
                                               {"deck_the_halls.mod", deck_the_halls},
                                               {"o_christmas_tree.mod", o_christmas_tree},
                                               {"we_wish_you.mod", we_wish_you},
                                               {"auld_lang_syne.mod", auld_lang_syne}};
  return tunes;
}

}  // namespace compose
