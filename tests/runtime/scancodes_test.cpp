// The key map from HID usage IDs (SDL scancodes) to PC set-1 scan codes.
#include <gtest/gtest.h>

#include <set>

#include "runtime/platform/scancodes.h"

namespace {

TEST(Scancodes, KnownKeys) {
  struct Case {
    const char* key;
    int usage;
    int set1;
  };
  const Case cases[] = {
      {"Escape", 41, 0x01}, {"A", 4, 0x1E},          {"Z", 29, 0x2C},       {"1", 30, 0x02},
      {"0", 39, 0x0B},      {"Return", 40, 0x1C},    {"Space", 44, 0x39},   {"F1", 58, 0x3B},
      {"F12", 69, 0x58},    {"Up", 82, 0xC8},        {"Left", 80, 0xCB},    {"Keypad Enter", 88, 0x9C},
      {"Left Ctrl", 224, 0x1D}, {"Right Ctrl", 228, 0x9D}, {"Right Alt", 230, 0xB8}, {"Left Windows", 227, 0xDB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(set1_from_hid_usage(c.usage), c.set1);
  }
}

TEST(Scancodes, EveryStandardKeyHasItsOwnCode) {
  // HID usages 4-101 cover the letters through the Menu key, 224-231 the modifiers: a full
  // 105-key PC keyboard.
  std::set<int> seen;
  auto check = [&seen](int usage) {
    const int code = set1_from_hid_usage(usage);
    EXPECT_GT(code, 0) << "usage " << usage << " unmapped";
    EXPECT_LT(code, 256);
    // HID has two backslash keys (US, and non-US #) that share set-1 code 0x2B.
    if (usage != 50) {
      EXPECT_TRUE(seen.insert(code).second) << "usage " << usage << " repeats code " << code;
    }
  };
  for (int usage = 4; usage <= 101; ++usage) check(usage);
  for (int usage = 224; usage <= 231; ++usage) check(usage);
  for (int usage : {-1, 0, 1, 3, 102, 255, 256, 1000}) EXPECT_EQ(set1_from_hid_usage(usage), 0) << usage;
}

}  // namespace
