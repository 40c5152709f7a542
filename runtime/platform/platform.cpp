// Holds the platform side the runtime talks to.
#include "runtime/platform/platform.h"

#include <chrono>
#include <cstdlib>

namespace platform {
namespace {
Platform* installed = nullptr;
}

Platform& current() {
  if (installed == nullptr) std::abort();  // a program bug: install() comes before any service
  return *installed;
}

void install(Platform* side) { installed = side; }

std::int64_t Platform::presented_at_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
