// Holds the platform side the runtime talks to.
#include "runtime/platform/platform.h"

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

}  // namespace platform
