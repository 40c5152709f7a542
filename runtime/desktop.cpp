// Display enumeration over the platform seam. The depth is the storage size of a pixel: the usual
// 24-bit-colour desktop keeps 32-bit pixels and counts as 32, a 15-bit one keeps 16-bit pixels.
#include "runtime/desktop.h"

#include <vector>

#include "runtime/platform/platform.h"
#include "runtime/services.h"

namespace {
std::vector<platform::DisplayMode> desktops;

const platform::DisplayMode* desktop_at(int n) {
  if (n < 0 || n >= static_cast<int>(desktops.size())) return nullptr;
  return &desktops[static_cast<std::size_t>(n)];
}
}  // namespace

int desktop_examine() {
  desktops = platform::current().displays();
  return static_cast<int>(desktops.size());
}

int desktop_width(int n) {
  const auto* d = desktop_at(n);
  return d ? d->width : 0;
}

int desktop_height(int n) {
  const auto* d = desktop_at(n);
  return d ? d->height : 0;
}

int desktop_depth(int n) {
  const auto* d = desktop_at(n);
  if (!d) return 0;
  return d->storage_bytes > 0 ? d->storage_bytes * 8 : d->format_bits;
}

void desktop_release() {
  desktops.clear();
  service_released("desktop");
}
