// The diagnostic channel. The environment is read at each failure (failures are rare), so a test
// can turn the channel on and off; one lock keeps lines from different threads whole.
#include "runtime/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "runtime/ahead.h"

namespace {

std::mutex lock;
std::vector<std::string>* captured = nullptr;

bool enabled() {
  const char* value = std::getenv("SNOWCARD_LOG");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

void log_failure(std::string_view message, std::string_view detail) {
  // Work done ahead keeps its failures for the main thread, which reports them when it takes the
  // work (ahead.h).
  if (ahead_failure(message, detail)) return;
  const std::lock_guard<std::mutex> hold(lock);
  if (captured != nullptr) captured->emplace_back(message);
  if (!enabled()) return;
  std::string line = "snowcard: ";
  line += message;
  if (!detail.empty()) {
    line += ": ";
    line += detail;
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

void log_capture(std::vector<std::string>* into) {
  const std::lock_guard<std::mutex> hold(lock);
  captured = into;
}
