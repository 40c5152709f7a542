// Cards of one's own, from folders the test writes: the real snowcard_embed run on each folder as
// the card's build runs it, and the data area it wrote run through the card on the headless side.
// A good folder's card shows its words in sprites 5 and 6 at their places, its picture (cut to
// 800 x 600 around its centre, as decoded from the converted codestream) centred, and plays its
// tune (the PCM the sound device pulls is libmodplug's rendering of the folder's module); without
// a file of its own the card shows and plays the common one. A broken folder stops the build with
// one line naming the file, the rule and the figure.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "app/card.h"
#include "assets/embed/card_folder.h"
#include "assets/embed/picture_convert.h"
#include "assets/embed/tune_checks.h"
#include "assets/text_sprite.h"
#include "runtime/font.h"
#include "runtime/packer.h"
#include "runtime/picture.h"
#include "runtime/platform/embedded_font.h"
#include "runtime/platform/headless_platform.h"
#include "tests/assets/card_fixture.h"
#include "tests/assets/card_source_reader.h"
#include "tests/assets/own_card_fixture.h"
#include "tests/assets/own_card_folders.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path common = COMMON_SET_DIR;

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& path) {
  const Bytes b = read_bytes(path);
  return {b.begin(), b.end()};
}

// A folder holding the good flake sheet and banner of the build-step tests, and nothing else.
fs::path fresh_folder(const std::string& name) {
  // Named by the process too: the same test may run in another build at the same time.
  const fs::path dir = fs::path(testing::TempDir()) / ("own_card_" + std::to_string(getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_flakes_and_banner(dir);
  return dir;
}

struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// The tool as snowcard_add_card runs it.
ToolRun run_embed(const fs::path& folder, const fs::path& source) {
  const std::string command = "'" SNOWCARD_EMBED "' --folder '" + folder.string() + "' --common '" + common.string() +
                              "' --out '" + source.string() + "' >'" + (folder / "out.txt").string() + "' 2>'" +
                              (folder / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(folder / "out.txt"), read_text(folder / "err.txt")};
  fs::remove(folder / "out.txt");
  fs::remove(folder / "err.txt");
  return run;
}

// The words a folder's card must show.
std::pair<std::string, std::string> expected_words(const GoodFolder& f) {
  if (f.words == nullptr) return {standard_odd_word, standard_even_word};
  if (std::string(f.name) == "all_five") return {" Noël", "Für Anna"};
  if (std::string(f.name) == "words_cyrillic_greek") return {"Счастья", "Χαρά"};
  if (std::string(f.name) == "words_set_smaller") return {"Dear Anna", "Snow days!"};
  return {" Grüße", "Fröhlich"};
}

struct CardSeen {
  std::map<int, platform::Texture> textures;
  std::vector<platform::RecordedFrame> pictures;
};

// Runs the card over `data` on a 1920 x 1080 headless desktop at 96 dpi for a few passes.
CardSeen run_card(const CardData& data) {
  CardSeen seen;
  platform::HeadlessPlatform side;
  side.display_modes = {{1920, 1080, 24, 4, 60}};
  side.on_call = [&seen](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch") return;
    if (s.dispatches == 4) {
      s.keys[1] = 1;
      seen.textures = s.textures;
    }
  };
  platform::install(&side);
  card_run(data);
  platform::install(nullptr);
  seen.pictures = side.presented;
  return seen;
}

// Decodes a JPEG 2000 codestream with the card's decoder.
Image decode_j2k(const Bytes& codestream) {
  picture_release();
  picture_register_j2k();
  Image image;
  EXPECT_TRUE(picture_decode(codestream, image));
  picture_release();
  return image;
}

class OwnCard : public testing::TestWithParam<GoodFolder> {};

TEST_P(OwnCard, BuildsAndShowsItsWordsAndPictureAndPlaysItsTune) {
  const GoodFolder& f = GetParam();
  const fs::path dir = fresh_folder(f.name);
  write_folder(dir, f);
  const fs::path source = dir / "card_data.cpp";

  // The build step, as the card's build runs it.
  const ToolRun tool = run_embed(dir, source);
  ASSERT_EQ(tool.exit_code, 0) << tool.err;
  EXPECT_EQ(tool.err, "");
  ASSERT_TRUE(fs::exists(source));

  // The data area the build compiles in, read back from the source.
  CardSource built;
  std::string problem;
  ASSERT_TRUE(built.read(read_text(source), problem)) << problem;

  // What the build says: how it scaled and cut a picture of another size, the tune's length always.
  if (*f.scaling != '\0') {
    EXPECT_THAT(tool.out, testing::HasSubstr((dir / picture_name(f.picture)).string() + ": " + f.scaling + "\n"));
  } else {
    EXPECT_THAT(tool.out, testing::Not(testing::HasSubstr("not 800 x 600")));
  }
  EXPECT_THAT(tool.out, testing::ContainsRegex("the tune is [0-9]+:[0-9][0-9]\\.[0-9] long"));
  // Own words are measured in the face of every target: the host's Times and the carried face.
  if (f.words != nullptr) {
    EXPECT_THAT(tool.out, testing::ContainsRegex("words.txt: the words at 96 dpi in the host's Times \\(.+\\) and the "
                                                 "carried Liberation Serif: \"[^\"]+\" [0-9]+ and [0-9]+ of 256 pixels"));
  }

  const CardSeen seen = run_card(built.card_data());
  ASSERT_GE(seen.pictures.size(), 4u);

  // The words: each sprite holds its word as the card's font draws it at 96 dpi at the word's
  // size, and each picture draws the word of the moment at its place.
  const auto [happy, holidays] = expected_words(f);
  const CardData built_data = built.card_data();
  if (std::string(f.name) == "words_set_smaller") {
    EXPECT_LT(built_data.odd_word_points, word_font_points);
    EXPECT_LT(built_data.even_word_points, word_font_points);
  }
  platform::HeadlessPlatform measure_side;
  platform::install(&measure_side);
  for (const auto& [sprite, word, width, points] :
       {std::tuple{sprite_odd_word, happy, odd_word_width, built_data.odd_word_points},
        std::tuple{sprite_even_word, holidays, even_word_width, built_data.even_word_points}}) {
    SCOPED_TRACE("sprite " + std::to_string(sprite) + ": \"" + word + "\" at " + std::to_string(points) + " points");
    ASSERT_NE(font_load(font_words, "Times", points), 0);
    TextCoverage line;
    ASSERT_TRUE(font_rasterise(font_words, word, line));
    EXPECT_THAT(line.missing, testing::IsEmpty());
    ASSERT_EQ(seen.textures.count(sprite), 1u);
    const platform::Texture& t = seen.textures.at(sprite);
    ASSERT_EQ(t.width, width);
    int wrong = 0, visible = 0;
    for (int y = 0; y < t.height; ++y) {
      for (int x = 0; x < t.width; ++x) {
        const int c = x < line.width && y < line.height ? line.coverage[static_cast<std::size_t>(y * line.width + x)] : 0;
        const int alpha = t.rgba[static_cast<std::size_t>(y * t.width + x) * 4 + 3];
        visible += alpha != 0;
        wrong += alpha != c;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(visible, 300);
  }
  font_release_all();
  platform::install(nullptr);
  for (std::size_t p = 1; p < seen.pictures.size(); ++p) {
    for (const platform::Quad& q : seen.pictures[p].draws) {
      if (q.texture != sprite_odd_word && q.texture != sprite_even_word) continue;
      const CardPoint at = q.texture == sprite_odd_word ? odd_word_position(1920, 1080) : even_word_position(1920, 1080);
      EXPECT_EQ(q.x, at.x) << "picture " << p;
      EXPECT_EQ(q.y, at.y) << "picture " << p;
    }
  }

  // The picture: the background sprite is the converted codestream decoded, drawn centred.
  Bytes codestream;
  if (f.picture == Picture::none) {
    codestream = read_bytes(common / "background.j2k");
  } else {
    const fs::path file = dir / picture_name(f.picture);
    codestream = convert_picture(file.string(), read_bytes(file), 19998).codestream;
  }
  const Image converted = decode_j2k(codestream);
  ASSERT_EQ(converted.width, 800);
  ASSERT_EQ(converted.height, 600);
  ASSERT_EQ(seen.textures.count(sprite_background), 1u);
  const platform::Texture& background = seen.textures.at(sprite_background);
  ASSERT_EQ(background.width, 800);
  ASSERT_EQ(background.height, 600);
  int differing = 0;
  for (std::size_t i = 0; i < 800u * 600u; ++i)
    for (std::size_t c = 0; c < 3; ++c) differing += background.rgba[i * 4 + c] != converted.rgb[i * 3 + c];
  EXPECT_EQ(differing, 0);
  const platform::Quad& drawn = seen.pictures[1].draws.front();
  EXPECT_EQ(drawn.texture, sprite_background);
  EXPECT_EQ(drawn.x, background_position(1920, 1080).x);
  EXPECT_EQ(drawn.y, background_position(1920, 1080).y);
  if (f.picture != Picture::none) {
    // Scaled by one factor to cover 800 x 600 and cut around its centre: the point at output
    // pixel (x, y) lies at ((x + 0.5 + cut_x) / scaled_w, (y + 0.5 + cut_y) / scaled_h) of the picture.
    const double scale = std::max(800.0 / f.width, 600.0 / f.height);
    const double scaled_w = f.width * scale, scaled_h = f.height * scale;
    const double cut_x = (scaled_w - 800) / 2, cut_y = (scaled_h - 600) / 2;
    double error = 0;
    int worst = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        const Rgb want = photo_colour((x + 0.5 + cut_x) / scaled_w, (y + 0.5 + cut_y) / scaled_h);
        const std::uint8_t* got = &converted.rgb[static_cast<std::size_t>(y * 800 + x) * 3];
        for (const auto& [a, b] : {std::pair{want.r, got[0]}, std::pair{want.g, got[1]}, std::pair{want.b, got[2]}}) {
          error += std::abs(a - b);
          worst = std::max(worst, std::abs(a - b));
        }
      }
    }
    const double mean = error / (800.0 * 600.0 * 3.0);
    EXPECT_LT(mean, 2.0) << "worst " << worst;
    EXPECT_LT(worst, 32);
  }

  // The tune: the first half of the music buffer the device pulled, in a card run of its own, is
  // libmodplug's rendering of the folder's module under the card's settings (module_to_wav).
  const fs::path module = f.tune == Tune::none ? common / "music.mod"
                                               : dir / (f.tune == Tune::mod ? "music.mod" : "music.xm");
  const fs::path pulled = dir / "pulled.pcm", wav = dir / "reference.wav";
  ASSERT_EQ(std::system(("'" OWN_CARD_PLAYER "' '" + source.string() + "' '" + pulled.string() + "'").c_str()), 0);
  ASSERT_EQ(std::system(("'" MODULE_TO_WAV "' '" + module.string() + "' '" + wav.string() + "' 1 >/dev/null").c_str()), 0);
  const Bytes sound = read_bytes(pulled), reference_wav = read_bytes(wav);
  constexpr std::size_t wav_header = 44;
  ASSERT_EQ(sound.size(), 102400u);
  ASSERT_GE(reference_wav.size(), wav_header + sound.size());
  const Bytes reference(reference_wav.begin() + wav_header, reference_wav.begin() + wav_header + sound.size());
  const auto differ = std::mismatch(sound.begin(), sound.end(), reference.begin());
  EXPECT_TRUE(differ.first == sound.end()) << "first difference at byte " << (differ.first - sound.begin());
  EXPECT_TRUE(std::any_of(sound.begin(), sound.end(), [](std::uint8_t b) { return b != 0; }));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Folders, OwnCard, testing::ValuesIn(good_own_folders()),
                         [](const testing::TestParamInfo<GoodFolder>& info) { return std::string(info.param.name); });

// A word's width at 96 dpi at `points` as the card's font service draws it: in the face this
// system matches to "Times" (no face given) or in `face`. -1 when it would not draw it.
int word_width(const std::optional<platform::FontFace>& face, const std::string& word, int points) {
  platform::HeadlessPlatform side;
  side.dpi = 96.0;
  side.font_face = face;
  if (face) {
    side.symbol_face.emplace();
    platform::embedded_symbol_font_face(*side.symbol_face);
  }
  platform::install(&side);
  packer_init();
  packer_register_lzma();
  TextCoverage line;
  const bool drawn = font_load(font_words, "Times", points) != 0 && font_rasterise(font_words, word, line);
  font_release_all();
  packer_release();
  platform::install(nullptr);
  return drawn ? line.width : -1;
}

struct OwnWords {
  const char* name;
  const char* odd;
  const char* even;
  bool odd_smaller, even_smaller;  // too wide at the card's size
  friend void PrintTo(const OwnWords& w, std::ostream* os) { *os << w.name; }
};

const OwnWords own_words[] = {
    {"both_fit", " Noël", "Für Anna", false, false},
    // The standard even-row word measures 327 pixels at the card's size: as a word of one's own it
    // is set smaller.
    {"standard_words", " Happy", "Holidays !!!", false, true},
    {"both_too_wide", "Dear Anna", "Snow days!", true, true},
    // The middle dot is wider in Liberation Serif than in this system's Times: the word fits the
    // host's face at the card's size but not the carried one, and the size chosen fits both.
    {"too_wide_in_the_carried_face_only", "\xC2\xB7 Winter \xC2\xB7", "Joy", true, false},
    {"long_words", "Greetings!", "Merry Christmas!", true, true},
    // Letters and shapes one Times lacks (Vietnamese in Nimbus Roman, the white diamond in
    // Liberation Serif) come from the symbol face.
    {"drawn_from_the_symbol_face", "M\xE1\xBB\xABng", "Joy \xE2\x97\x87", false, false},
};

// The card snowcard_embed builds from a fresh folder that holds these words (and the good flake
// sheet and banner); the test fails where the build does.
struct BuiltWords {
  fs::path dir;
  ToolRun tool;
  CardSource source;
};
void build_words(const std::string& name, const std::string& odd, const std::string& even, BuiltWords& out) {
  out.dir = fresh_folder(name);
  write_text(out.dir / "words.txt", odd + "\n" + even + "\n");
  out.tool = run_embed(out.dir, out.dir / "card_data.cpp");
  ASSERT_EQ(out.tool.exit_code, 0) << out.tool.err;
  std::string problem;
  ASSERT_TRUE(out.source.read(read_text(out.dir / "card_data.cpp"), problem)) << problem;
}

class OwnWordsSize : public testing::TestWithParam<OwnWords> {};

// Each word is set in the largest whole size, from the card's 50 points down to 30, that fits its
// room in every face the targets draw it in; the build says which.
TEST_P(OwnWordsSize, AWordTooWideIsSetInTheLargestSizeThatFitsEveryFace) {
  const OwnWords& w = GetParam();
  BuiltWords built;
  ASSERT_NO_FATAL_FAILURE(build_words(std::string("words_") + w.name, w.odd, w.even, built));
  const fs::path& dir = built.dir;
  const ToolRun& tool = built.tool;
  const CardData d = built.source.card_data();
  std::optional<platform::FontFace> carried(std::in_place);
  platform::embedded_font_face(*carried);
  const std::optional<platform::FontFace> faces[] = {std::nullopt, carried};
  for (const auto& [word, room, points, smaller] :
       {std::tuple{std::string(w.odd), odd_word_width, d.odd_word_points, w.odd_smaller},
        std::tuple{std::string(w.even), even_word_width, d.even_word_points, w.even_smaller}}) {
    SCOPED_TRACE("\"" + word + "\" at " + std::to_string(points) + " points");
    EXPECT_EQ(points < word_font_points, smaller);
    EXPECT_GE(points, word_smallest_points);
    EXPECT_LE(points, word_font_points);
    bool over_one_larger = false;
    for (const auto& face : faces) {
      const int width = word_width(face, word, points);
      EXPECT_GT(width, 0);
      EXPECT_LE(width, room);
      if (points < word_font_points) over_one_larger = over_one_larger || word_width(face, word, points + 1) > room;
    }
    if (smaller) {
      EXPECT_TRUE(over_one_larger) << "a larger size fits every face";
      const std::string quoted = std::regex_replace(word, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
      EXPECT_THAT(tool.out, testing::ContainsRegex("\"" + quoted + "\" [0-9]+ and [0-9]+ of " + std::to_string(room) +
                                                   " pixels at 50 points, too wide: set in " + std::to_string(points) +
                                                   " points, [0-9]+ and [0-9]+ pixels"));
    }
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Words, OwnWordsSize, testing::ValuesIn(own_words),
                         [](const testing::TestParamInfo<OwnWords>& info) { return std::string(info.param.name); });

// The greetings people write: each is set whole where it fits at 30 points or more, else split at
// a space into two lines; the card's sprite holds each line as the font service draws it at the
// word's size (the symbols from the symbol face), the second line one cell below the first, the
// sprite as much taller and drawn as much higher, so that its bottom edge stays where a word of
// one line has it and every line stands whole in the sprite.
struct Greeting {
  const char* name;
  const char* odd;
  const char* even;
  const char* odd_set;  // as the card sets it: the lines with a line feed between
  const char* even_set;
  int even_points;  // the even word's size (0: not checked)
  friend void PrintTo(const Greeting& g, std::ostream* os) { *os << g.name; }
};

const Greeting greetings[] = {
    {"new_year", "Joy", "Merry Christmas and a Happy New Year", "Joy", "Merry Christmas and\na Happy New Year",
     word_two_line_smallest_points},
    {"greek", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xAC \xCE\xA7\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x8D\xCE\xB3\xCE\xB5\xCE\xBD\xCE\xBD\xCE\xB1",
     "Joy", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xAC\n\xCE\xA7\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x8D\xCE\xB3\xCE\xB5\xCE\xBD\xCE\xBD\xCE\xB1",
     "Joy", word_font_points},
    {"symbols", "\xE2\x98\x85 Joy \xE2\x9D\xA4", "\xE2\x98\x83 Peace \xE2\x9C\x93", "\xE2\x98\x85 Joy \xE2\x9D\xA4",
     "\xE2\x98\x83 Peace \xE2\x9C\x93", 0},
};

class OwnGreeting : public testing::TestWithParam<Greeting> {};

TEST_P(OwnGreeting, IsSetOnOneLineOrTwoAndEveryLineStandsWholeInItsSprite) {
  const Greeting& g = GetParam();
  BuiltWords built;
  ASSERT_NO_FATAL_FAILURE(build_words(std::string("greeting_") + g.name, g.odd, g.even, built));
  const CardData d = built.source.card_data();
  EXPECT_EQ(d.odd_word, g.odd_set);
  EXPECT_EQ(d.even_word, g.even_set);
  if (g.even_points != 0) {
    EXPECT_EQ(d.even_word_points, g.even_points);
  }

  const CardSeen seen = run_card(d);
  ASSERT_GE(seen.pictures.size(), 4u);
  platform::HeadlessPlatform measure_side;
  platform::install(&measure_side);
  packer_init();
  packer_register_lzma();
  std::map<int, int> heights;
  for (const auto& [sprite, word, room, points] :
       {std::tuple{sprite_odd_word, std::string(d.odd_word), odd_word_width, d.odd_word_points},
        std::tuple{sprite_even_word, std::string(d.even_word), even_word_width, d.even_word_points}}) {
    SCOPED_TRACE("sprite " + std::to_string(sprite) + ": \"" + word + "\" at " + std::to_string(points) + " points");
    ASSERT_NE(font_load(font_words, "Times", points), 0);
    const std::vector<std::string_view> lines = text_sprite_lines(word);
    ASSERT_EQ(seen.textures.count(sprite), 1u);
    const platform::Texture& t = seen.textures.at(sprite);
    ASSERT_EQ(t.width, room);
    heights[sprite] = t.height;
    // Each line's coverage as the sprite's alpha at its place, the next line where its box ends;
    // nothing inked elsewhere, and no ink of any line past the sprite's edges.
    std::vector<int> expected(static_cast<std::size_t>(t.width * t.height), 0);
    int top = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      TextCoverage line;
      ASSERT_TRUE(font_rasterise(font_words, lines[i], line));
      EXPECT_THAT(line.missing, testing::IsEmpty()) << lines[i];
      EXPECT_LE(line.width, room) << lines[i] << " is cut";
      if (i + 1 == lines.size()) {
        EXPECT_EQ(t.height, top + word_height);
      }
      int inked = 0, cut = 0;
      for (int y = 0; y < line.height; ++y) {
        for (int x = 0; x < line.width; ++x) {
          const int c = line.coverage[static_cast<std::size_t>(y * line.width + x)];
          inked += c != 0;
          if (top + y < t.height && x < t.width) {
            expected[static_cast<std::size_t>((top + y) * t.width + x)] = c;
          } else {
            cut += c != 0;
          }
        }
      }
      EXPECT_GT(inked, 100) << lines[i];
      EXPECT_EQ(cut, 0) << lines[i] << ": ink past the sprite's edges";
      top += line.height;
    }
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) wrong += t.rgba[i * 4 + 3] != expected[i];
    EXPECT_EQ(wrong, 0);
  }
  font_release_all();
  packer_release();
  platform::install(nullptr);
  int drawn = 0;
  for (std::size_t p = 1; p < seen.pictures.size(); ++p) {
    for (const platform::Quad& q : seen.pictures[p].draws) {
      if (q.texture != sprite_odd_word && q.texture != sprite_even_word) continue;
      ++drawn;
      const CardPoint one_line =
          q.texture == sprite_odd_word ? odd_word_position(1920, 1080) : even_word_position(1920, 1080);
      EXPECT_EQ(q.x, one_line.x) << "picture " << p;
      EXPECT_EQ(q.y + heights[q.texture], one_line.y + word_height) << "picture " << p << ": its bottom edge";
    }
  }
  EXPECT_GT(drawn, 0);
  fs::remove_all(built.dir);
}

INSTANTIATE_TEST_SUITE_P(Greetings, OwnGreeting, testing::ValuesIn(greetings),
                         [](const testing::TestParamInfo<Greeting>& info) { return std::string(info.param.name); });

// Broken folders: the build stops, the source is not written, and stderr names the file, the rule
// and the figure.
class BrokenOwnCard : public testing::TestWithParam<BrokenFolder> {};

TEST_P(BrokenOwnCard, StopsTheBuildNamingTheFileTheRuleAndTheFigure) {
  const BrokenFolder& b = GetParam();
  const fs::path dir = fresh_folder(std::string("broken_") + b.name);
  b.make(dir);
  const ToolRun tool = run_embed(dir, dir / "card_data.cpp");
  EXPECT_EQ(tool.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir / "card_data.cpp"));
  EXPECT_FALSE(fs::exists(dir / "card_data.cpp.part"));
  const std::string where = std::string(b.file).empty() ? dir.string() : (dir / b.file).string();
  std::smatch match;
  const std::string first_line = tool.err.substr(0, tool.err.find('\n'));
  EXPECT_TRUE(std::regex_match(first_line, match, std::regex(std::regex_replace(where, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + ": " + b.pattern)))
      << "stderr: " << tool.err;
  if (match.size() > 1 && match[1].matched) {
    // The figure of a word too wide is its width at 96 dpi, over the room it has.
    const int room = std::string(b.name).starts_with("odd") ? odd_word_width : even_word_width;
    EXPECT_GT(std::stoi(match[1].str()), room);
  }
  fs::remove_all(dir);
}

// The same folders through the build step's library, as the card maker calls it: every message
// stands with the field of the file it is about (the card's folder stands for the kind of file it
// holds two of), and says in a sentence for a person what is wrong with the file, named, without
// the build's file names, figures or libraries; its details are the command line's line.
TEST_P(BrokenOwnCard, TellsAPersonBesideTheFieldOfTheFile) {
  const BrokenFolder& b = GetParam();
  const fs::path dir = fresh_folder(std::string("people_") + b.name);
  b.make(dir);
  const std::string file = b.file;
  const std::string stem = file.substr(0, file.find('.'));
  const std::map<std::string, CardPart> parts = {{"words", CardPart::words}, {"picture", CardPart::picture},
                                                 {"music", CardPart::music}, {"flakes", CardPart::flakes},
                                                 {"banner", CardPart::banner}, {"", b.folder_part}};
  const CardPart part = parts.at(stem);
  std::vector<WordsFace> faces(2);
  faces[0].name = "the host's Times";
  faces[1].name = "the carried Liberation Serif";
  faces[1].face.emplace();
  platform::embedded_font_face(*faces[1].face);
  const FolderRead folder = read_card_folder(dir, common);
  const std::vector<CardMessage> errors = folder.errors.empty() ? embed_card(folder.files, faces).errors : folder.errors;
  ASSERT_FALSE(errors.empty());
  const std::regex inner(R"(words\.txt|odd-row|even-row|libmodplug|LZMA|JPEG 2000|reader:|pixels|dpi|\bbytes?\b|U\+[0-9A-F]{4}|IHDR|colour type|/)");
  for (const CardMessage& m : errors) {
    SCOPED_TRACE(m.details);
    EXPECT_EQ(card_part_name(m.part), card_part_name(part));
    EXPECT_THAT(m.details, testing::StartsWith((file.empty() ? dir : dir / file).string() + ": "));
    EXPECT_FALSE(m.said.empty());
    EXPECT_FALSE(std::regex_search(m.said, inner)) << m.said;
    if (!file.empty() && part != CardPart::words) {
      EXPECT_THAT(m.said, testing::HasSubstr("\u201C" + file + "\u201D"));
    }
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Folders, BrokenOwnCard, testing::ValuesIn(broken_own_folders()),
                         [](const testing::TestParamInfo<BrokenFolder>& info) { return std::string(info.param.name); });

// A picture's header is read before its pixels: one that claims more than 2^26 pixels, though no
// side is over 16384, is refused before anything is decoded (a progressive JPEG of that size would
// make libjpeg hold all its coefficients). Each fixture is a small real file whose header was made
// to claim the size.
std::vector<std::uint8_t> claiming(std::string_view kind, int width, int height) {
  if (kind == "png") {
    Bytes png = write_png({.width = 16, .height = 12});
    for (int i = 0; i < 4; ++i) {  // IHDR's width and height, big-endian, after the chunk's length and type
      png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    png_fix_crcs(png);
    return png;
  }
  if (kind == "jpeg") {
    // The baseline frame header (FF C0) made a progressive one (FF C2) of the claimed size.
    Bytes jpeg = write_jpeg(16, 12, photo(16, 12));
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
      if (jpeg[at] != 0xFF || jpeg[at + 1] != 0xC0) continue;
      jpeg[at + 1] = 0xC2;
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[at + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
    ADD_FAILURE() << "no baseline frame header in the JPEG fixture";
    return jpeg;
  }
  Bytes bmp = bmp_file(16, 12);
  for (int i = 0; i < 4; ++i) {  // the info header's width and height, little-endian
    bmp[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
    bmp[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  return bmp;
}

TEST(OwnPicture, MoreThan2To26PixelsIsRefusedOnTheHeader) {
  struct Claim {
    int width, height;
    const char* figure;
  };
  // Far over, and one row of the widest side over (16384 x 4096 is 2^26).
  const Claim claims[] = {{9000, 8000, "is 9000 x 8000, 72000000 pixels"},
                          {16384, 4097, "is 16384 x 4097, 67125248 pixels"}};
  for (const auto& [kind, file] : {std::pair{"png", "big/picture.png"}, std::pair{"jpeg", "big/picture.jpg"},
                                   std::pair{"bmp", "big/picture.bmp"}}) {
    for (const Claim& c : claims) {
      SCOPED_TRACE(std::string(kind) + " " + c.figure);
      const PictureConversion refused = convert_picture(file, claiming(kind, c.width, c.height), 19998);
      EXPECT_THAT(message_details(refused.errors), testing::ElementsAre(std::string(file) + ": cannot read the picture: " + c.figure +
                                                       ", more than the 67108864 (8192 x 8192) a picture may have"));
      EXPECT_TRUE(refused.codestream.empty());
    }
  }
}

// The data block holds at most 19,998 bytes; where a codestream comes out larger, the encoder is
// run again for fewer bytes until it fits, and the build says so. Shown with a lower bound, since
// at the card's own bound the encoder's first try fits even for noise.
TEST(OwnPicture, ACodestreamOverTheBoundIsEncodedAgainSmallerAndSaysSo) {
  const Bytes png = write_png({.width = 800, .height = 600, .colour = [](int x, int y) {
    const auto n = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
    return Rgb{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8)};
  }});
  const PictureConversion c = convert_picture("noise/picture.png", png, 12000);
  ASSERT_THAT(message_details(c.errors), testing::IsEmpty());
  EXPECT_LE(c.codestream.size(), 12000u);
  EXPECT_THAT(message_details(c.notes), testing::Contains(testing::ContainsRegex(
                           "^noise/picture.png: encoded for 17400 bytes it came to [0-9]+, more than the 12000 a data "
                           "block holds: the rate was lowered to aim at [0-9]+ bytes$")));
}

// The card maker checks one tune after another in one process: a silent tune checked after a
// loud one is refused as in a process of its own (libmodplug's mixer keeps the last tune's tail),
// and the loud one sounds as loud after it.
TEST(OwnTune, EachCheckHearsItsTuneAloneWhateverWasCheckedBefore) {
  const Bytes carol = read_bytes(common / "music.mod");
  const TuneCheck alone = check_tune("music.mod", carol);
  ASSERT_FALSE(alone.error);
  const TuneCheck silent = check_tune("music.mod", tiny_mod(true));
  EXPECT_EQ(silent.peak, 0);
  EXPECT_TRUE(silent.error);
  EXPECT_EQ(check_tune("music.mod", carol).peak, alone.peak);
}

}  // namespace
