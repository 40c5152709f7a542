// A card page's slot: the card's slot bytes as text, decoded back byte for byte and damaged text
// refused with its reason; the page's card is the one its slot text holds, or the compiled one
// when the slot is empty or does not read; a page's slot filled in place (and a fill that cannot
// be made refused, the page untouched); the page's own source has its one slot, empty; and the
// tools a page is made with (snowcard_embed --slot, snowcard_page_fill) make a page that holds
// the folder's card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/card_slot.h"
#include "assets/embed/module_packer.h"
#include "assets/embed/page_slot_fill.h"
#include "assets/embed/words_file.h"
#include "tests/assets/card_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The view carries its length, so a zero byte inside the text would be kept; a plain literal is
// still cut at its first zero byte when the view is made from it.
Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Opened in binary so that no line break is translated. A file that cannot be opened gives an
// empty string, not an error, so a caller that needs the file has to check for that.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A card laid out as the build step lays it out, with words of its own.
struct Card {
  // Members are initialised in the order they are declared, and each of the later ones reads those
  // above it: the module is packed from the files, the layout is made from both, and the slot
  // bytes come from the layout. Reordering them would read a member before it is built.
  CardFiles files = good_card_files();
  Bytes packed = pack_module(files.module.bytes);
  CardLayout layout = lay_out_card(files, packed, GreetingWords{"Joy", "Dear Anna", 50, 43});
  Bytes slot = card_slot_bytes(layout.data);
};

// The text between a page's slot tags.
std::string slot_text(const std::string& page) {
  // A page without the opening tag gives "(no slot)", which differs from the empty string of an
  // empty slot and does not decode as base64, so neither kind of check can pass by mistake.
  const std::size_t start = page.find(page_slot_open);
  if (start == std::string::npos) return "(no slot)";
  const std::size_t from = start + std::string_view(page_slot_open).size();
  // With no closing tag the find gives npos, and the huge count that results is clamped by substr,
  // so the text runs to the end of the page.
  return page.substr(from, page.find(page_slot_close, from) - from);
}

// The examples of RFC 4648, section 10, and every byte value.
TEST(PageSlotText, EncodesAsBase64AndDecodesBackEveryByte) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  // The lengths 0 to 6 meet both kinds of padding and none: one byte over a group of three ends in
  // "==", two bytes over end in one "=", and whole groups have no padding.
  const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                        {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(card_slot_text(bytes_of(c.bytes)), c.text);
    // Starts with a stray byte so that a decoder which appended to its output, or left it alone
    // for the empty text, would fail the comparison below.
    Bytes decoded = {7};
    std::string why;
    EXPECT_TRUE(card_slot_from_text(c.text, decoded, why)) << why;
    EXPECT_EQ(decoded, bytes_of(c.bytes));
  }
  // 769 bytes are 256 groups of three and one byte over, so the long text also ends in a padded
  // group.
  Bytes all(256 * 3 + 1);
  // Since 7 is odd, a run of 256 steps meets all 256 byte values once. Adding i / 256 shifts the
  // next run by one: index 0 holds 0, and index 256 holds 1792 + 1, which is 1 as a byte.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  Bytes decoded;
  std::string why;
  ASSERT_TRUE(card_slot_from_text(card_slot_text(all), decoded, why)) << why;
  EXPECT_EQ(decoded, all);
}

TEST(PageSlotText, SkipsSpacesTabsAndLineBreaksAnywhere) {
  Bytes decoded;
  std::string why;
  // Without its white space the text is "Zm9vYmE=". The breaks fall between groups, inside the
  // second group and even before its "=", so the decoder has to count places by digits and not by
  // characters.
  ASSERT_TRUE(card_slot_from_text("\n  Zm9v\r\n\tYm\nE =\n", decoded, why)) << why;
  EXPECT_EQ(decoded, bytes_of("fooba"));
}

// The reasons are compared whole, so a change to their wording or to the way a position is counted
// has to be made here too. Positions count from 0.
TEST(PageSlotText, RefusesDamagedTextWithItsReasonLeavingTheBytesAsTheyWere) {
  struct Case {
    std::string_view text;
    const char* why;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero byte: without it the text would stop at "Zm9v", which decodes. A
  // "=" may stand only third or fourth in a group, so the "=" at character 4 of "Zg====" is
  // refused as the start of a new group. In "Zh==" the h is 33, binary 100001, and its low four
  // bits belong to no byte, so they must be zero, as in "Zg==" where g is 32. In "Zm9=" the 9 is
  // 61, whose low two bits are 01; "Zm8=" has 60.
  const Case cases[] = {
      {"Zm9v!mFy", "the slot text has '!' at character 4, not a base64 digit"},
      {"Zm9v-_Fy", "the slot text has '-' at character 4, not a base64 digit"},  // the URL alphabet's
      {"Zm9v\xC3\xA9mFy", "the slot text has code 195 at character 4, not a base64 digit"},
      {"Zm9v\0mFy"sv, "the slot text has code 0 at character 4, not a base64 digit"},
      {"Zm9vY", "the slot text ends inside a group of four, 1 in"},
      {"Zm9vYmF", "the slot text ends inside a group of four, 3 in"},
      {"Zg=", "the slot text ends inside a group of four, 3 in"},
      {"=", "the slot text has a '=' at character 0, inside a group of four"},
      {"Z===", "the slot text has a '=' at character 1, inside a group of four"},
      {"Zg=v", "the slot text has 'v' at character 3, after its end ('=')"},
      {"Zg==Zm9v", "the slot text has 'Z' at character 4, after its end ('=')"},
      {"Zg====", "the slot text has a '=' at character 4, inside a group of four"},
      {"Zh==", "the slot text's last group has bits set beyond its 1 bytes"},
      {"Zm9=", "the slot text's last group has bits set beyond its 2 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    // Known bytes put in beforehand show that a refusal leaves the output alone, even where the
    // fault comes after a group that could be decoded, as in "Zg==Zm9v".
    Bytes bytes = {1, 2, 3};
    std::string why;
    EXPECT_FALSE(card_slot_from_text(c.text, bytes, why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
  }
}

TEST(PageSlot, ThePagesCardIsTheOneItsSlotTextHoldsOrElseTheCompiledOne) {
  const Card card;
  const std::string text = card_slot_text(card.slot);
  std::string wrapped;  // as a page may hold it: in lines of 76, the element's tags on lines of their own
  // The last piece may be shorter than 76, as substr stops at the end of the text.
  for (std::size_t i = 0; i < text.size(); i += 76) wrapped += "\n" + text.substr(i, 76);
  wrapped += "\n";
  std::string damaged = text;
  // A "*" is no base64 digit, so this copy fails while the text is decoded, before any card data
  // is looked at.
  damaged[text.size() / 2] = '*';
  Bytes misread = card.slot;
  // The figures after the marker take four bytes apiece, so this is the low byte of the one at
  // index 14. It held 50, whose upper bytes are zero, so the figure now reads as 12 while the rest
  // of the slot stays well formed.
  misread[card_slot_marker_size + 14 * 4] = 12;  // the odd-row word at 12 points, a size the card lacks

  // The card data's area is a view, so this vector must outlive it. Its address is also how the
  // checks below recognise the compiled card.
  const Bytes compiled_area = {9, 9, 9};
  CardData compiled;
  compiled.area = compiled_area;
  compiled.odd_word = "compiled";
  struct Case {
    const char* name;
    std::string text;
    bool card;  // the card's data, else the compiled data
  };
  // The cases fail at different depths. Cutting 400 characters removes 100 whole groups, so the
  // text still decodes and it is the card data that must be found short. The misread figure gets
  // further still: text and lengths are in order, and a single value is out of range.
  const Case cases[] = {
      {"the card's text", text, true},
      {"the card's text in lines", wrapped, true},
      {"an empty slot", "", false},
      {"an empty slot's line break", "\n", false},
      {"a character damaged", damaged, false},
      {"cut short in the area", text.substr(0, text.size() - 400), false},
      {"text of no card data", card_slot_text(bytes_of("snowcard data 2\n")), false},
      {"card data with a figure the card cannot use", card_slot_text(misread), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the card data because the area returned may point into these bytes; they
    // have to stay alive and unchanged for as long as the data is used.
    Bytes bytes;
    const CardData data = page_card_data(c.text, bytes, compiled);
    if (c.card) {
      EXPECT_EQ(data.odd_word, "Joy");
      EXPECT_EQ(data.even_word, "Dear Anna");
      EXPECT_EQ(data.odd_word_points, 50);
      EXPECT_EQ(data.even_word_points, 43);
      EXPECT_EQ(data.banner_length, card.layout.data.banner_length);
      // The form with both ends compares the lengths as well, so an area cut short does not pass
      // as a matching prefix.
      EXPECT_TRUE(std::equal(data.area.begin(), data.area.end(), card.layout.area.begin(), card.layout.area.end()));
      // The area is the last part of the slot bytes, so it begins at the slot's size less its own.
      // The equal address proves that the data views the decoded bytes and not a copy or the
      // compiled area.
      EXPECT_EQ(data.area.data(), bytes.data() + (card.slot.size() - card.layout.area.size()))
          << "the area is the decoded bytes' own";
    } else {
      EXPECT_EQ(data.odd_word, "compiled");
      // The same address, not just equal content, shows that the compiled data came back whole,
      // with nothing mixed in from a slot that was partly read.
      EXPECT_EQ(data.area.data(), compiled_area.data());
      EXPECT_EQ(data.area.size(), compiled_area.size());
      EXPECT_TRUE(bytes.empty()) << "bytes kept for a card that is not shown: " << bytes.size();
    }
  }
}

TEST(PageSlot, AFilledSlotHoldsTheCardAsTextAndNothingElseChanges) {
  const Card card;
  // There is text on both sides of the slot, and another script after it, so a fill that went past
  // the slot's own closing tag would show.
  const std::string before = "<p>a</p>\n" + std::string(page_slot_open) + page_slot_close + "\n<script>x</script>\n";
  std::string page = before;
  std::string why;
  ASSERT_TRUE(page_slot_fill(page, card.slot, why)) << why;
  const std::string text = slot_text(page);
  Bytes decoded;
  ASSERT_TRUE(card_slot_from_text(text, decoded, why)) << why;
  EXPECT_EQ(decoded, card.slot);
  std::string emptied = page;
  // Cutting the slot's text out again must give the starting page exactly, which checks all the
  // bytes outside the slot at once.
  emptied.erase(emptied.find(text), text.size());
  EXPECT_EQ(emptied, before);

  // Filled again with another card, then emptied: nothing of the first card stays.
  const CardLayout other = lay_out_card(card.files, card.packed, GreetingWords{"Noël", "Hi", 50, 50});
  const Bytes other_slot = card_slot_bytes(other.data);
  ASSERT_TRUE(page_slot_fill(page, other_slot, why)) << why;
  ASSERT_TRUE(card_slot_from_text(slot_text(page), decoded, why)) << why;
  EXPECT_EQ(decoded, other_slot);
  // An empty card is not refused as unreadable data: it is the request to empty the slot.
  ASSERT_TRUE(page_slot_fill(page, {}, why)) << why;
  EXPECT_EQ(page, before);
}

// The page's tab is named after the card's first line, a line set on two joined by a space; a
// card with the standard words keeps the page's own title.
TEST(PageSlot, ThePagesTitleIsTheCardsFirstLine) {
  const CardFiles files = good_card_files();
  const Bytes packed = pack_module(files.module.bytes);
  // The third line also loses its outer space and has &, < and > escaped, as the title is written
  // into HTML. The last row is the standard line, which leaves the title already in the page.
  const struct {
    const char* first_line;
    const char* title;
  } cases[] = {{"Merry Christmas and\na Happy New Year", "Merry Christmas and a Happy New Year"},
               {"\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xAC\n\xCE\xA7\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x8D\xCE\xB3\xCE\xB5\xCE\xBD\xCE\xBD\xCE\xB1",
                "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xAC \xCE\xA7\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x8D\xCE\xB3\xCE\xB5\xCE\xBD\xCE\xBD\xCE\xB1"},
               {" \xE2\x98\x85 Joy & <love> \xE2\x9D\xA4", "\xE2\x98\x85 Joy &amp; &lt;love&gt; \xE2\x9D\xA4"},
               {standard_odd_word, "Merry Christmas"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    const CardLayout layout = lay_out_card(files, packed, GreetingWords{c.first_line, "Hi", 30, 50});
    // The second title, after the slot, must stay: the fill may change the first one and no other.
    std::string page = "<html><head><title>Merry Christmas</title></head>\n" + std::string(page_slot_open) +
                       page_slot_close + "\n<p><title>not this</title></p>\n";
    std::string why;
    ASSERT_TRUE(page_slot_fill(page, card_slot_bytes(layout.data), why)) << why;
    // Start and end are matched separately because the long slot text lies between them.
    EXPECT_THAT(page, testing::StartsWith(std::string("<html><head><title>") + c.title + "</title></head>\n"));
    EXPECT_THAT(page, testing::EndsWith("\n<p><title>not this</title></p>\n"));
  }
}

// The file name the maker offers: the first line's letters and digits in any script, everything
// between them one "-".
TEST(WordsFileName, KeepsTheFirstLinesLettersAndDigits) {
  // A run of other characters becomes one "-", and none is left at either end: the heart, its
  // variation selector and the spaces around them give the single "-" of "Joy-2027". A line with
  // no letter or digit falls back to "my-card", and a long line is cut without leaving a "-" at
  // its end.
  const struct {
    const char* first_line;
    const char* name;
  } cases[] = {{"Merry Christmas and\na Happy New Year", "Merry-Christmas-and-a-Happy-New-Year"},
               {" Happy", "Happy"},
               {"\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xAC \xCE\xA7\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x8D\xCE\xB3\xCE\xB5\xCE\xBD\xCE\xBD\xCE\xB1",
                "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xAC-\xCE\xA7\xCF\x81\xCE\xB9\xCF\x83\xCF\x84\xCE\xBF\xCF\x8D\xCE\xB3\xCE\xB5\xCE\xBD\xCE\xBD\xCE\xB1"},
               {"\xE2\x98\x85 Joy \xE2\x9D\xA4\xEF\xB8\x8F 2027!", "Joy-2027"},
               {"a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
               {"Merry \xF0\x9F\x8E\x84", "Merry"},
               {"\xE2\x98\x83 ...", "my-card"},
               {"Snow snow snow snow snow snow snow snow snow snow snow snow snow", "Snow-snow-snow-snow-snow-snow-snow-snow-snow-snow-snow-snow"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    EXPECT_EQ(words_file_name(c.first_line), c.name);
  }
}

TEST(PageSlot, AFillThatCannotBeMadeIsRefusedAndThePageUntouched) {
  const Card card;
  // An empty slot, used whole, doubled or as a sound page around bad card data, so that a row has
  // one thing wrong with it.
  const std::string slot = std::string(page_slot_open) + page_slot_close;
  Bytes misread = card.slot;
  misread[card_slot_marker_size + 14 * 4] = 12;
  struct Case {
    const char* name;
    std::string page;
    Bytes card;
    const char* why;
  };
  // An ordinary script does not count as a slot. With two slots the fill does not pick one, and
  // with no closing tag it does not guess where the slot ends. The last two rows have a good page,
  // and there the reader's own reason follows the fixed opening words.
  const Case cases[] = {
      {"no slot", "<html><script>var a;</script></html>", card.slot, "the page has no slot for a card's data"},
      {"two slots", slot + "\n" + slot, card.slot, "the page has 2 places that look like its slot"},
      {"a slot with no end", "<p></p>" + std::string(page_slot_open) + "Zm9v", card.slot,
       "the page's slot has no end (</script>)"},
      {"no card data", slot, bytes_of("hello"),
       "the card's data does not read: no card data: the bytes do not begin with the marker and its figures"},
      {"a figure the card cannot use", slot, misread,
       "the card's data does not read: a word size of 12 points, where the card's are 27 to 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fill works in place, so it gets a copy and the row's page remains for the comparison.
    std::string page = c.page;
    std::string why;
    EXPECT_FALSE(page_slot_fill(page, c.card, why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(page, c.page);
  }
}

TEST(PageSlot, TheCardPageHasItsOneSlotAndItIsEmpty) {
  const Card card;
  const std::string source = read_text(WEB_PAGE);
  // Stops here with the path when the page could not be read; otherwise the next check would
  // report a missing slot instead of a missing file.
  ASSERT_FALSE(source.empty()) << WEB_PAGE;
  EXPECT_EQ(slot_text(source), "");
  std::string page = source;
  std::string why;
  // A page with no slot or with two is refused, so a fill that succeeds on the real page shows
  // that it has exactly one.
  EXPECT_TRUE(page_slot_fill(page, card.slot, why)) << why;
}

// The tools as tools/web.sh would run them: the folder's card as slot bytes, written into a page.
class PageTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of one another's
    // folders.
    dir = fs::path(::testing::TempDir()) / ("page_tools_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left, so that checks on
    // which files exist start from nothing.
    fs::remove_all(dir);
    // Makes the card folder along with its parent. This has to come before the writes, since
    // opening a file for output does not create folders.
    fs::create_directories(dir / "card");
    const CardFiles files = good_card_files();
    write("card/background.j2k", files.background.bytes);
    write("card/music.mod", files.module.bytes);
    write("card/flakes.png", files.flakes.bytes);
    write("card/banner.png", files.banner.bytes);
    write("card/icon.png", files.icon.bytes);
    write("card/words.txt", bytes_of("Joy\nDear Anna\n"));
  }
  void TearDown() override { fs::remove_all(dir); }

  // Replaces a file that is already there, which lets a test put its own words.txt over the one
  // from SetUp.
  void write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The name is quoted for the shell, so a space in the temporary folder's path does not split the
  // argument.
  std::string at(const std::string& name) { return "'" + (dir / name).string() + "'"; }
  // The command's exit code; its stderr in `error`.
  int run(const std::string& command, std::string& error) {
    // The redirection is added at the end, so the command should be a single one: in a list of
    // several it would catch the last one's errors alone. The file is written afresh, so the error
    // text belongs to this run.
    const int status = std::system((command + " 2>" + at("stderr.txt")).c_str());
    error = read_text(dir / "stderr.txt");
    // A command that did not exit normally gives -1, which matches neither the 0 nor the 1 that
    // the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
};

TEST_F(PageTools, MakeAPageThatHoldsTheFoldersCard) {
  std::string error;
  // The slot file made here is the input of the page tool below, so there is no point in going on
  // if this fails.
  ASSERT_EQ(run("'" SNOWCARD_EMBED "' --folder " + at("card") + " --common " + at("card") + " --slot " +
                    at("card.slot") + " >/dev/null",
                error),
            0)
      << error;
  ASSERT_EQ(run("'" SNOWCARD_PAGE_FILL "' '" WEB_PAGE "' " + at("card.slot") + " " + at("card.html"), error), 0)
      << error;
  EXPECT_EQ(error, "");
  const std::string page = read_text(dir / "card.html");
  Bytes bytes;
  // The compiled card passed in is blank, so if the slot did not read, the words below would come
  // out empty and the test would fail.
  const CardData data = page_card_data(slot_text(page), bytes, CardData{});
  EXPECT_EQ(data.odd_word, "Joy");
  EXPECT_EQ(data.even_word, "Dear Anna");
  const CardFiles files = good_card_files();
  // Cuts a file out of the area by its offset and length. The length is compared with what remains
  // after the offset, so the sum cannot overflow: in an area of 100, offset 90 and length 20 fail
  // because only 10 remain. A range that does not fit gives no bytes, and the comparison fails
  // instead of reading outside the area.
  const auto file = [&](std::size_t offset, std::size_t length) {
    return offset <= data.area.size() && length <= data.area.size() - offset
               ? Bytes(data.area.begin() + static_cast<std::ptrdiff_t>(offset),
                       data.area.begin() + static_cast<std::ptrdiff_t>(offset + length))
               : Bytes{};
  };
  EXPECT_EQ(file(data.banner_image, data.banner_length), files.banner.bytes);
  EXPECT_EQ(file(data.flake_sheet, data.flake_sheet_length), files.flakes.bytes);
}

// A slot alone is read by pages and Windows programs, which draw the carried faces: its words are
// measured in those alone (a word this system's Times draws wider is no matter there), the Linux
// card's in this system's Times too.
TEST_F(PageTools, ASlotAloneMeasuresTheWordsInTheCarriedFaceOnly) {
  write("card/words.txt", bytes_of("Joy\nPeace\n"));
  std::string error;
  // Kept without quotes because the stream below opens it too; the commands add the quotes
  // themselves.
  const std::string out = (dir / "out.txt").string();
  EXPECT_EQ(run("'" SNOWCARD_EMBED "' --folder " + at("card") + " --common " + at("card") + " --slot " +
                    at("card.slot") + " >'" + out + "'",
                error),
            0)
      << error;
  // Reads the file anew at each call, as the second command overwrites what the first one printed.
  const auto said = [&] {
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_THAT(said(), testing::HasSubstr("words.txt: the words at 96 dpi in the carried Liberation Serif: \"Joy\""));
  // Asking for the source file as well as the slot is what brings the host's face into the
  // measuring.
  EXPECT_EQ(run("'" SNOWCARD_EMBED "' --folder " + at("card") + " --common " + at("card") + " --out " +
                    at("card.cpp") + " --slot " + at("both.slot") + " >'" + out + "'",
                error),
            0)
      << error;
  // The part in brackets depends on the fonts of the machine that runs the test, so it is matched
  // by a pattern.
  EXPECT_THAT(said(), testing::ContainsRegex("words.txt: the words at 96 dpi in the host's Times \\(.+\\) and the "
                                             "carried Liberation Serif: \"Joy\""));
  EXPECT_TRUE(fs::exists(dir / "card.slot"));
}

TEST_F(PageTools, AFillThatCannotBeMadeSaysWhyInOneLineAndWritesNothing) {
  write("none.html", bytes_of("<html></html>"));
  // One line of text with no figures after it, so it does not read as card data.
  write("card.slot", bytes_of("snowcard data 1\n"));
  std::string error;
  // Both inputs are bad here, and the reason given is the page's: the missing slot is reported
  // ahead of the unreadable card.
  EXPECT_EQ(run("'" SNOWCARD_PAGE_FILL "' " + at("none.html") + " " + at("card.slot") + " " + at("out.html"), error),
            1);
  EXPECT_EQ(error, "page_fill: the page has no slot for a card's data\n");
  // The same card bytes with a page that does have a slot, so now the card's own fault is
  // reported.
  EXPECT_EQ(run("'" SNOWCARD_PAGE_FILL "' '" WEB_PAGE "' " + at("card.slot") + " " + at("out.html"), error), 1);
  EXPECT_EQ(error,
            "page_fill: the card's data does not read: no card data: the bytes do not begin with the marker and its "
            "figures\n");
  // Looked for after both runs, so neither of the refused fills may leave an output file, not even
  // an empty one.
  EXPECT_FALSE(fs::exists(dir / "out.html"));
}

}  // namespace
