// Collects the diagnostic channel's messages for the life of a test scope.
#pragma once

#include <string>
#include <vector>

#include "runtime/log.h"

struct LogCapture {
  LogCapture() { log_capture(&messages); }
  ~LogCapture() { log_capture(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> messages;
};
