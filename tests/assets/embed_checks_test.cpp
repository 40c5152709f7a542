// The build step's rules: each bad input, made here from a good set with one fault, stops the
// build with one line that names the file, the rule and the figure.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "assets/embed/asset_checks.h"
#include "assets/embed/card_source.h"
#include "tests/assets/card_fixture.h"
#include "tests/assets/png_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fills up with zero bytes to the exact size. A size below the current length would cut the data
// instead, so callers pass a larger one.
std::vector<std::uint8_t> padded(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

// Starts from a 160 x 32 sheet that meets the rules and lets the caller change one property before
// the PNG is written, so a case fails for that property and not for a side effect.
std::vector<std::uint8_t> flakes_with(std::function<void(PngFixture&)> change) {
  PngFixture f{.width = 160, .height = 32, .colour = sheet_colour};
  change(f);
  return write_png(f);
}

// The same for the banner, starting from its required 550 x 118.
std::vector<std::uint8_t> banner_with(std::function<void(PngFixture&)> change) {
  PngFixture f{.width = 550, .height = 118, .colour = banner_colour};
  change(f);
  return write_png(f);
}

// The banner with one byte of its IDAT data flipped: the chunk's CRC no longer matches.
std::vector<std::uint8_t> banner_with_bad_idat() {
  std::vector<std::uint8_t> png = banner_with([](PngFixture&) {});
  // The IHDR chunk is 4 bytes of length, 4 of type, 13 of data and 4 of CRC, 25 in all, so the
  // IDAT data starts at byte 41. Byte 43 is the first one after the two-byte zlib header. Lengths
  // and types stay intact, so the chunk list still passes and the fault appears when the image is
  // decoded.
  png[8 + 25 + 8 + 2] ^= 0x01;  // signature, IHDR chunk, IDAT length and type, two bytes in
  return png;
}

// Removes bytes from the end. The count must not be larger than the data, or the iterator would
// point before its beginning.
std::vector<std::uint8_t> cut_short(std::vector<std::uint8_t> bytes, std::size_t removed) {
  bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(removed), bytes.end());
  return bytes;
}

// Adds exactly three bytes, the figure that the bytes-after-IEND message has to report.
std::vector<std::uint8_t> with_tail(std::vector<std::uint8_t> bytes) {
  bytes.insert(bytes.end(), {1, 2, 3});
  return bytes;
}

struct RuleCase {
  const char* name;
  // A pointer to member picks the file to replace, so a single test body serves the banner, flake
  // sheet, icon, background and module.
  AssetFile CardFiles::*file;
  // A function instead of the bytes themselves: the input is built when its test runs, not when
  // the cases are registered.
  std::function<std::vector<std::uint8_t>()> bytes;
  std::string message;  // what the line says after "<file>: "
};

class BuildRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(BuildRule, StopsTheBuildWithOneLineNamingFileRuleAndFigure) {
  const RuleCase& c = GetParam();
  CardFiles files = good_card_files();
  (files.*c.file).bytes = c.bytes();
  const EmbedResult result = embed_card(files, {});
  const std::vector<std::string> lines = message_details(result.errors);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], StartsWith((files.*c.file).name + ": "));
  EXPECT_THAT(lines[0], HasSubstr(c.message));
  EXPECT_TRUE(result.source.empty());
}

// Several inputs sit one step past a limit: 551 wide, 33 high, 257 wide, 19999 and 20001 bytes.
// banner_cut_short drops 20 bytes: the 12 of IEND and the last 8 of IDAT, whose stated length then
// runs past the end of the file. flakes_palette has 160 / 32 = 5 colours. banner_not_png has the
// right 550 x 118 size, so its format is what gets refused. For the packed module only the first
// digit of the size is checked, as the rest depends on the packing.
INSTANTIATE_TEST_SUITE_P(, BuildRule,
    ::testing::Values(
        RuleCase{"banner_wrong_size", &CardFiles::banner, [] { return banner_with([](PngFixture& f) { f.width = 551; }); },
                 "banner must be 550 x 118, is 551 x 118"},
        RuleCase{"banner_text_chunk", &CardFiles::banner,
                 [] { return banner_with([](PngFixture& f) { f.text_chunk = true; }); },
                 "banner must hold exactly the chunks IHDR, IDAT, IEND, holds IHDR, tEXt, IDAT, IEND"},
        RuleCase{"flakes_two_idat", &CardFiles::flakes,
                 [] { return flakes_with([](PngFixture& f) { f.split_idat = true; }); },
                 "flake sheet must hold exactly the chunks IHDR, IDAT, IEND, holds IHDR, IDAT, IDAT"},
        RuleCase{"flakes_rgba", &CardFiles::flakes, [] { return flakes_with([](PngFixture& f) { f.colour_type = 6; }); },
                 "flake sheet must be colour type 2 (RGB), is colour type 6"},
        RuleCase{"flakes_palette", &CardFiles::flakes,
                 [] { return flakes_with([](PngFixture& f) { f.colour_type = 3; f.colour = [](int x, int) { return Rgb{static_cast<std::uint8_t>(x / 32), 0, 0}; }; }); },
                 "holds IHDR, PLTE, IDAT, IEND"},
        RuleCase{"flakes_16_bit", &CardFiles::flakes, [] { return flakes_with([](PngFixture& f) { f.bit_depth = 16; }); },
                 "flake sheet must be 8 bits per channel, is 16"},
        RuleCase{"flakes_interlaced", &CardFiles::flakes,
                 [] { return flakes_with([](PngFixture& f) { f.interlaced = true; }); },
                 "flake sheet must not be interlaced, has interlace method 1"},
        RuleCase{"flakes_tall", &CardFiles::flakes, [] { return flakes_with([](PngFixture& f) { f.height = 33; }); },
                 "flake sheet must be 160 x 32, is 160 x 33"},
        RuleCase{"banner_cut_short", &CardFiles::banner, [] { return cut_short(banner_with([](PngFixture&) {}), 20); },
                 "banner is damaged: chunk at byte"},
        RuleCase{"banner_bytes_after_iend", &CardFiles::banner, [] { return with_tail(banner_with([](PngFixture&) {})); },
                 "banner must end with IEND, has 3 bytes after it"},
        RuleCase{"banner_bad_idat", &CardFiles::banner, banner_with_bad_idat, "banner does not decode: "},
        RuleCase{"banner_not_png", &CardFiles::banner, [] { return j2k_header(550, 118, 3); },
                 "banner must be a PNG file, begins FF 4F FF 51"},
        RuleCase{"icon_too_wide", &CardFiles::icon,
                 [] { return write_png({.width = 257, .height = 16, .colour = icon_colour}); },
                 "icon must be 1 x 1 to 256 x 256, is 257 x 16"},
        RuleCase{"background_wrong_size", &CardFiles::background, [] { return j2k_header(801, 600, 3); },
                 "the background must be 800 x 600, is 801 x 600"},
        RuleCase{"background_grey", &CardFiles::background, [] { return j2k_header(800, 600, 1); },
                 "JPEG 2000 codestream must have 3 or 4 components, has 1"},
        RuleCase{"background_unknown_format", &CardFiles::background, [] { return std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9'}; },
                 "the background must be a JPEG 2000 codestream (FF 4F FF 51), a PNG or a BMP file, begins 47 49 46 38"},
        RuleCase{"background_siz_cut_short", &CardFiles::background, [] { return cut_short(j2k_header(800, 600, 3), 30); },
                 "JPEG 2000 codestream ends inside its SIZ marker"},
        RuleCase{"background_too_long", &CardFiles::background, [] { return padded(j2k_header(800, 600, 3), 19999); },
                 "the background must be 1 to 19998 bytes, is 19999"},
        RuleCase{"module_empty", &CardFiles::module, [] { return std::vector<std::uint8_t>{}; },
                 "the module must be 1 to 20000 bytes unpacked, is 0"},
        RuleCase{"module_too_long", &CardFiles::module, [] { return synthetic_module(20001); },
                 "the module must be 1 to 20000 bytes unpacked, is 20001"},
        // Noise does not compress: 19990 bytes pack to more than 19998.
        RuleCase{"packed_module_too_long", &CardFiles::module, [] { return noise(19990); },
                 "the packed module must be 1 to 19998 bytes, is 2"},
        // A byte is within the length rule, but no tune libmodplug plays.
        RuleCase{"module_one_byte", &CardFiles::module, [] { return std::vector<std::uint8_t>{7}; },
                 "libmodplug refuses the tune: it is too short for a MOD module (1 byte)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of RuleCase: one file of the good set is replaced, but by bytes that must pass,
// so there is no message to compare.
struct AcceptCase {
  const char* name;
  AssetFile CardFiles::*file;
  std::function<std::vector<std::uint8_t>()> bytes;
};

class BuildAccepts : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(BuildAccepts, WritesTheSource) {
  CardFiles files = good_card_files();
  (files.*GetParam().file).bytes = GetParam().bytes();
  const EmbedResult result = embed_card(files, {});
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(message_details(result.errors));
  EXPECT_THAT(result.source, HasSubstr("const CardData card_data = {"));
}

// These are the near sides of the limits that the BuildRule cases cross: 19998, 20000 and 256 must
// still pass. The longest module must also pack to 19998 bytes or less, which is why it is not
// made of noise. module_short is 1084 bytes of header, 1024 of pattern and 64 of sample, 2172
// together.
INSTANTIATE_TEST_SUITE_P(, BuildAccepts,
    ::testing::Values(
        AcceptCase{"good_set", &CardFiles::icon, [] { return write_png({.width = 32, .height = 32, .colour = icon_colour}); }},
        AcceptCase{"background_longest", &CardFiles::background, [] { return padded(j2k_header(800, 600, 3), 19998); }},
        AcceptCase{"background_four_components", &CardFiles::background, [] { return j2k_header(800, 600, 4); }},
        AcceptCase{"background_png", &CardFiles::background, [] { return write_png({.width = 800, .height = 600}); }},
        AcceptCase{"module_longest", &CardFiles::module, [] { return synthetic_module(20000); }},
        // A module of its header, one pattern and a 64-byte sample.
        AcceptCase{"module_short", &CardFiles::module, [] { return synthetic_module(2172); }},
        AcceptCase{"icon_largest", &CardFiles::icon, [] { return write_png({.width = 256, .height = 256, .colour = icon_colour}); }},
        AcceptCase{"icon_smallest", &CardFiles::icon, [] { return write_png({.width = 1, .height = 1}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A BMP background is accepted by its header, also when stored upside down (negative height).
TEST(BackgroundHeader, ReadsTheSizeOfEveryAcceptedFormat) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int width, height;
  };
  // The height is at byte 22 of a BMP: 14 bytes of file header, then 4 for the size of the info
  // header and 4 for the width.
  std::vector<std::uint8_t> top_down = bmp_file(800, 600);
  top_down[22] = 0xA8;  // height -600, little-endian: A8 FD FF FF
  top_down[23] = 0xFD;
  top_down[24] = 0xFF;
  top_down[25] = 0xFF;
  // Sizes such as 640 x 480 and 33 x 17 are fine here: the reader reports what the header says,
  // and the 800 x 600 rule is applied in embed_card. For the upside-down BMP the height must come
  // back as 600, without its sign.
  const Case cases[] = {{"j2k", j2k_header(640, 480, 3), 640, 480},
                        {"png", write_png({.width = 33, .height = 17}), 33, 17},
                        {"bmp", bmp_file(800, 600), 800, 600},
                        {"bmp_top_down", top_down, 800, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BackgroundHeader header = read_background_header(c.bytes);
    // Ends the test if there is no size, because the next two lines look inside the optional.
    ASSERT_TRUE(header.size.has_value()) << header.problem;
    EXPECT_EQ(header.size->width, c.width);
    EXPECT_EQ(header.size->height, c.height);
  }
}

// A header cut short anywhere before its size fields is refused, and never read past its end
// (each prefix is a heap block of its exact size, the empty one a block of 0 bytes, watched by
// AddressSanitizer).
TEST(BackgroundHeader, RefusesEveryTruncatedHeader) {
  // Bytes needed up to the size fields: JPEG 2000 up to the last component of SIZ, BMP up to the
  // bit count, PNG up to IHDR's height.
  const std::pair<std::vector<std::uint8_t>, std::size_t> headers[] = {
      {j2k_header(800, 600, 3), 51}, {bmp_file(2, 2), 30}, {write_png({.width = 2, .height = 2}), 24}};
  // The figures come from the formats. JPEG 2000 has two 2-byte markers and a SIZ segment of 38 +
  // 3 x 3 = 47 bytes, 51 in all. The BMP bit count fills bytes 28 and 29. The PNG signature, chunk
  // length, type, width and height take 8 + 4 + 4 + 4 + 4 = 24.
  for (const auto& [whole, needed] : headers) {
    // Stops one byte short of the needed length, so even the longest prefix lacks the last byte of
    // the last field.
    for (std::size_t n = 0; n < needed; ++n) {
      SCOPED_TRACE("first " + std::to_string(n) + " of " + std::to_string(whole.size()) + " bytes");
      std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[n]);
      std::copy(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n), cut.get());
      const BackgroundHeader header = read_background_header({cut.get(), n});
      EXPECT_FALSE(header.size.has_value());
      // A refusal has to come with its reason, since that text is what a caller can put in the
      // error line.
      EXPECT_FALSE(header.problem.empty());
    }
  }
}

}  // namespace

namespace {

// A word longer than its room holds is refused by its characters or bytes before any face is
// asked to measure it (here there is none to ask: a word within its bounds would be refused for
// that instead).
TEST(WordsRule, AWordBeyondItsBoundsIsRefusedBeforeItIsMeasured) {
  struct Case {
    const char* name;
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"odd word one character too many", std::string(257, 'W') + "\nJoy\n",
       "words.txt: line 1 is 257 characters long, more than the 256 its room of 256 pixels holds"},
      {"even word past its bytes", "Joy\n" + std::string(1241, 'W') + "\n",
       "words.txt: line 2 is 1241 bytes long, more than the 1240 its room of 310 pixels holds"},
      {"as long as the rooms hold", std::string(256, 'W') + "\n" + std::string(310, 'i') + "\n",
       "words.txt: the words cannot be measured: no face to measure them in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    const WordsCheck check = check_words_file("words.txt", bytes, {});
    EXPECT_EQ(message_details(check.errors), std::vector<std::string>{c.line});
    EXPECT_FALSE(check.words);
  }
}

}  // namespace
