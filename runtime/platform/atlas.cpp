// Shelf packer: each page is cut into horizontal shelves; a picture goes on the first shelf of
// its height class with room left, else on a new shelf, else on a new page.
#include "runtime/platform/atlas.h"

#include <algorithm>

namespace platform {

std::optional<AtlasPlace> Atlas::place_on(int page, int w, int h) {
  Page& p = pages_[static_cast<std::size_t>(page)];
  for (Shelf& s : p.shelves) {
    // A shelf takes pictures up to its height that do not waste more than half of it.
    if (h <= s.height && h * 2 >= s.height && s.used + w <= p.size) {
      AtlasPlace at{page, s.used + border_, s.y + border_};
      s.used += w;
      return at;
    }
  }
  if (p.next_shelf_y + h > p.size || w > p.size) return std::nullopt;
  Shelf s{p.next_shelf_y, h, w};
  p.next_shelf_y += h;
  p.shelves.push_back(s);
  return AtlasPlace{page, border_, s.y + border_};
}

AtlasPlace Atlas::place(int width, int height) {
  const int w = width + 2 * border_;
  const int h = height + 2 * border_;
  if (w > page_size_ || h > page_size_) {
    pages_.push_back(Page{std::max(w, h), std::max(w, h), {}});
    return AtlasPlace{page_count() - 1, border_, border_};
  }
  for (int i = 0; i < page_count(); ++i) {
    if (pages_[static_cast<std::size_t>(i)].size != page_size_) continue;
    if (auto at = place_on(i, w, h)) return *at;
  }
  pages_.push_back(Page{page_size_, 0, {}});
  return *place_on(page_count() - 1, w, h);
}

}  // namespace platform
