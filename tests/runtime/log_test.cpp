// The diagnostic channel: quiet unless SNOWCARD_LOG=1, one stable line per failure on stderr, and
// failures the card used to drop (a libpng warning, a missing sound output) now leave a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/image.h"
#include "runtime/log.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/screen.h"
#include "runtime/sound.h"
#include "tests/assets/png_fixture.h"
#include "tests/runtime/log_capture.h"

namespace {

// Runs `what` with SNOWCARD_LOG set to `value` (null: unset) and returns what it wrote on stderr.
template <class F>
std::string stderr_of(const char* value, F what) {
  if (value != nullptr) setenv("SNOWCARD_LOG", value, 1);
  else unsetenv("SNOWCARD_LOG");
  testing::internal::CaptureStderr();
  what();
  std::string written = testing::internal::GetCapturedStderr();
  unsetenv("SNOWCARD_LOG");
  return written;
}

TEST(Log, IsQuietUnlessSnowcardLogIsOne) {
  struct Case {
    const char* value;
    std::string expected;
  };
  for (const Case& c : {Case{nullptr, ""}, Case{"0", ""}, Case{"yes", ""},
                        Case{"1", "snowcard: texture: a page could not be made: out of memory\n"}}) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
    EXPECT_EQ(stderr_of(c.value, [] { log_failure("texture: a page could not be made", "out of memory"); }),
              c.expected);
  }
  EXPECT_EQ(stderr_of("1", [] { log_failure("sound: no sound output"); }), "snowcard: sound: no sound output\n");
}

TEST(Log, CaptureTakesTheStableMessageWithoutItsDetail) {
  LogCapture log;
  const std::string written = stderr_of(nullptr, [] { log_failure("png: warning", "tEXt: CRC error"); });
  EXPECT_EQ(written, "");
  EXPECT_EQ(log.messages, std::vector<std::string>{"png: warning"});
}

// A damaged ancillary chunk: libpng warns, skips the chunk and decodes the picture.
TEST(Log, ALibpngWarningLeavesALine) {
  std::vector<std::uint8_t> png = write_png({.width = 2, .height = 2, .text_chunk = true});
  const std::string tag = "tEXt";
  const auto at = std::search(png.begin(), png.end(), tag.begin(), tag.end());
  ASSERT_NE(at, png.end());
  at[4] ^= 0x20;  // the keyword's first letter; the chunk's CRC no longer matches
  LogCapture log;
  Image out;
  const std::string written = stderr_of("1", [&] { EXPECT_TRUE(image_decode(png, out)); });
  EXPECT_EQ(log.messages, std::vector<std::string>{"png: warning"});
  EXPECT_EQ(written.rfind("snowcard: png: warning: ", 0), 0u) << written;
}

TEST(Log, NoSoundOutputLeavesALine) {
  platform::HeadlessPlatform side;
  side.audio_possible = false;
  platform::install(&side);
  LogCapture log;
  EXPECT_EQ(sound_init(), 0);
  EXPECT_EQ(log.messages, std::vector<std::string>{"sound: no sound output"});
  sound_release();
  screen_window_destroy();
  platform::install(nullptr);
}

}  // namespace
