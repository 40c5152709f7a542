// A program's slot filled in its file: the program then reads the card written there; a slot that
// holds nothing, or data that does not read, leaves it on its compiled-in card; and a fill that
// cannot be made (no slot, two, a card too large) is refused, the program untouched. The card's
// own program has its one slot. The tools an own card's program is made with (snowcard_embed
// --slot, snowcard_program_fill) make a program that reads the folder's card, and say in one line
// why a fill cannot be made, writing nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/card_slot.h"
#include "assets/embed/module_packer.h"
#include "assets/embed/program_slot_fill.h"
#include "tests/assets/card_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `program` as an executable file and runs it; its standard output.
std::string run_program(const Bytes& program, const std::string& name) {
  const fs::path path = fs::path(testing::TempDir()) / ("slot_probe_" + std::to_string(getpid()) + "_" + name);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
  }
  fs::permissions(path, fs::perms::owner_all);
  std::string output;
  if (FILE* p = popen(path.c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p) != nullptr) output += line;
    pclose(p);
  }
  fs::remove(path);
  return output;
}

Bytes card_bytes() {
  const CardFiles files = good_card_files();
  const Bytes packed = pack_module(files.module.bytes);
  const CardLayout layout = lay_out_card(files, packed, GreetingWords{"Joy", "Dear Anna", 50, 43});
  return card_slot_bytes(layout.data);
}

std::size_t marker_at(const Bytes& program) {
  const std::string_view marker(program_slot_marker, program_slot_marker_size);
  const std::string_view bytes(reinterpret_cast<const char*>(program.data()), program.size());
  return bytes.find(marker);
}

TEST(ProgramSlot, AnEmptySlotLeavesTheProgramOnItsCompiledCard) {
  EXPECT_EQ(run_program(read_file(SLOT_PROBE), "empty"), "compiled\n");
}

TEST(ProgramSlot, AFilledSlotIsTheCardTheProgramReadsAndNothingElseChanges) {
  const Bytes original = read_file(SLOT_PROBE);
  Bytes program = original;
  const Bytes card = card_bytes();
  std::string why;
  ASSERT_TRUE(program_slot_fill(program, card, why)) << why;
  ASSERT_EQ(program.size(), original.size());
  const std::size_t at = marker_at(original);
  ASSERT_NE(at, std::string_view::npos);
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (i >= at + program_slot_marker_size && i < at + program_slot_capacity) continue;
    ASSERT_EQ(program[i], original[i]) << "byte " << i << " outside the slot";
  }
  // The same in a program whose bytes either side of its slot are not zero.
  Bytes framed(1000 + program_slot_capacity + 1000, 0xEE);
  std::fill(framed.begin(), framed.begin() + 1000, 0xAB);
  std::copy(program_slot_marker, program_slot_marker + program_slot_marker_size, framed.begin() + 1000);
  std::fill(framed.end() - 1000, framed.end(), 0xCD);
  Bytes filled = framed;
  ASSERT_TRUE(program_slot_fill(filled, card, why)) << why;
  EXPECT_TRUE(std::equal(filled.begin(), filled.begin() + 1000 + program_slot_marker_size, framed.begin()));
  EXPECT_TRUE(std::equal(filled.end() - 1000, filled.end(), framed.end() - 1000));
  EXPECT_TRUE(std::equal(card.begin(), card.end(), filled.begin() + 1000 + program_slot_marker_size));
  EXPECT_EQ(std::count(filled.begin() + 1000 + static_cast<std::ptrdiff_t>(program_slot_marker_size + card.size()),
                       filled.end() - 1000, 0),
            static_cast<std::ptrdiff_t>(program_slot_capacity - program_slot_marker_size - card.size()));

  CardData expected;
  ASSERT_TRUE(card_slot_read(card, expected, why));
  EXPECT_EQ(run_program(program, "filled"),
            "slot: \"Joy\" at 50, \"Dear Anna\" at 43, area " + std::to_string(expected.area.size()) + "\n");

  // Filled again with a smaller card: the first card's bytes are gone.
  Bytes damaged = card;
  damaged[card_slot_marker_size + 14 * 4] = 12;  // the odd-row word at 12 points
  ASSERT_TRUE(program_slot_fill(program, damaged, why)) << why;
  EXPECT_EQ(run_program(program, "damaged"), "compiled\n");
}

TEST(ProgramSlot, AFillThatCannotBeMadeIsRefusedAndTheProgramUntouched) {
  const Bytes probe = read_file(SLOT_PROBE);
  Bytes two = probe;
  two.insert(two.end(), program_slot_marker, program_slot_marker + program_slot_marker_size);
  struct Case {
    const char* name;
    Bytes program;
    Bytes card;
    const char* why;
  };
  const Case cases[] = {
      {"no slot", Bytes(4096, 0x90), card_bytes(), "the program has no slot for a card's data"},
      {"two slots", two, card_bytes(), "the program has 2 places that look like its slot"},
      {"card too large", probe, Bytes(program_slot_capacity - program_slot_marker_size + 1, 1),
       "the card's data is 524273 bytes; the program's slot holds 524272"},
      {"slot cut short", Bytes(probe.begin(), probe.begin() + static_cast<std::ptrdiff_t>(marker_at(probe) + 100)),
       card_bytes(), "the program's slot is cut short: 100 bytes from its marker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes program = c.program;
    std::string why;
    EXPECT_FALSE(program_slot_fill(program, c.card, why));
    EXPECT_EQ(why, c.why);
    EXPECT_TRUE(program == c.program);
  }
}

TEST(ProgramSlot, TheCardsProgramHasItsOneSlot) {
  Bytes program = read_file(SNOWCARD_A);
  std::string why;
  EXPECT_TRUE(program_slot_fill(program, card_bytes(), why)) << why;
}

std::string read_text(const fs::path& path) {
  const Bytes bytes = read_file(path);
  return {bytes.begin(), bytes.end()};
}

// The tools as tools/package_windows.sh runs them: the folder's card as slot bytes, written into a
// program's slot.
class ProgramTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("program_tools_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "card");
    const CardFiles files = good_card_files();
    write("card/background.j2k", files.background.bytes);
    write("card/music.mod", files.module.bytes);
    write("card/flakes.png", files.flakes.bytes);
    write("card/banner.png", files.banner.bytes);
    write("card/icon.png", files.icon.bytes);
    const std::string words = "Joy\nDear Anna\n";
    write("card/words.txt", Bytes(words.begin(), words.end()));
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string at(const std::string& name) { return "'" + (dir / name).string() + "'"; }
  // The command's exit code; its stderr in `error`.
  int run(const std::string& command, std::string& error) {
    const int status = std::system((command + " 2>" + at("stderr.txt")).c_str());
    error = read_text(dir / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int fill(const std::string& program, const std::string& slot, const std::string& out, std::string& error) {
    return run("'" SNOWCARD_PROGRAM_FILL "' " + program + " " + slot + " " + out, error);
  }
  // The filled program run as it was written (with the permissions the tool gave it).
  std::string run_written(const std::string& name) {
    std::string output;
    if (FILE* p = popen((at(name) + " 2>&1").c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, p) != nullptr) output += line;
      pclose(p);
    }
    return output;
  }

  fs::path dir;
};

TEST_F(ProgramTools, MakeAProgramThatReadsTheFoldersCardAndEmptyItsSlotAgain) {
  std::string error;
  ASSERT_EQ(run("'" SNOWCARD_EMBED "' --folder " + at("card") + " --common " + at("card") + " --slot " +
                    at("card.slot") + " >/dev/null",
                error),
            0)
      << error;
  ASSERT_EQ(fill("'" SLOT_PROBE "'", at("card.slot"), at("card_probe"), error), 0) << error;
  EXPECT_EQ(error, "");
  const Bytes slot = read_file(dir / "card.slot");
  CardData data;
  std::string why;
  ASSERT_TRUE(card_slot_read(slot, data, why)) << why;
  EXPECT_EQ(run_written("card_probe"),
            "slot: \"Joy\" at 50, \"Dear Anna\" at 50, area " + std::to_string(data.area.size()) + "\n");
  // The very bytes program_slot_fill writes (a maker page runs it).
  Bytes expected = read_file(SLOT_PROBE);
  ASSERT_TRUE(program_slot_fill(expected, slot, why)) << why;
  EXPECT_TRUE(read_file(dir / "card_probe") == expected);

  // An empty slot file empties the slot: the filled program written back as the probe was built.
  write("empty.slot", {});
  ASSERT_EQ(fill(at("card_probe"), at("empty.slot"), at("emptied_probe"), error), 0) << error;
  EXPECT_EQ(run_written("emptied_probe"), "compiled\n");
  EXPECT_TRUE(read_file(dir / "emptied_probe") == read_file(SLOT_PROBE));
}

TEST_F(ProgramTools, AFillThatCannotBeMadeSaysWhyInOneLineAndWritesNothing) {
  std::string error;
  ASSERT_EQ(run("'" SNOWCARD_EMBED "' --folder " + at("card") + " --common " + at("card") + " --slot " +
                    at("card.slot") + " >/dev/null",
                error),
            0)
      << error;
  write("none.exe", Bytes(4096, 0x90));
  const std::string marker = card_slot_marker;
  write("notes.slot", Bytes(marker.begin(), marker.end()));
  Bytes large = read_file(dir / "card.slot");
  large.resize(program_slot_capacity - program_slot_marker_size + 1);  // a card, and more than the slot holds
  write("large.slot", large);
  const std::string probe = "'" SLOT_PROBE "'";
  struct Case {
    std::string program, slot, error;
  };
  const Case cases[] = {
      {at("none.exe"), at("card.slot"),
       "program_fill: " + (dir / "none.exe").string() + ": the program has no slot for a card's data\n"},
      {probe, at("notes.slot"),
       "program_fill: " + (dir / "notes.slot").string() +
           ": the card's data does not read: no card data: the bytes do not begin with the marker and its figures\n"},
      {probe, at("large.slot"),
       "program_fill: " SLOT_PROBE ": the card's data is 524273 bytes; the program's slot holds 524272\n"},
      {at("missing.exe"), at("card.slot"), "program_fill: " + (dir / "missing.exe").string() + ": cannot be read\n"},
      {probe, at("missing.slot"), "program_fill: " + (dir / "missing.slot").string() + ": cannot be read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.slot);
    EXPECT_EQ(fill(c.program, c.slot, at("out.exe"), error), 1);
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(fs::exists(dir / "out.exe"));
  }
}

}  // namespace
