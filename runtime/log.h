// The diagnostic channel: a runtime failure (a picture no decoder takes, a texture that could not
// be made, an audio device that would not open, a font substitute, ...) leaves one line with a
// stable message, so that a card showing a black screen can say why. Quiet by default: the card
// writes nothing. With SNOWCARD_LOG=1 in the environment each line goes to stderr as
// "snowcard: <message>" or "snowcard: <message>: <detail>". Safe to call from any thread; a
// thread working ahead for the main thread keeps its failures for it (runtime/ahead.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reports one failure. `message` is the stable text (what users and tests match); `detail` is
// what the library or the system said, if anything, and may change between versions.
void log_failure(std::string_view message, std::string_view detail = {});

// For tests: appends the message of every later failure to `into`, whatever the environment says;
// null stops it. The vector must outlive the capture.
void log_capture(std::vector<std::string>* into);
