// Shelf packer: each page is cut into horizontal shelves; a picture goes on the first shelf of
// its height class with room left (a given-back span first, then the shelf's unused end), else on
// a new shelf, else on a new page. Given-back spans merge with their neighbours and with the
// unused end, so replacing a picture any number of times takes no more room. Shelves and spans
// stay inside the page's width and height, which sealing cuts to the extent.
#include "runtime/platform/atlas.h"

#include <algorithm>

namespace platform {

std::optional<AtlasPlace> Atlas::place_on(int page, int w, int h) {
  Page& p = pages_[static_cast<std::size_t>(page)];
  for (Shelf& s : p.shelves) {
    // A shelf takes pictures up to its height that do not waste more than half of it.
    if (h > s.height || h * 2 < s.height) continue;
    for (std::size_t i = 0; i < s.free.size(); ++i) {
      Span& f = s.free[i];
      if (f.width < w) continue;
      AtlasPlace at{page, f.x + border_, s.y + border_};
      f.x += w;
      f.width -= w;
      if (f.width == 0) s.free.erase(s.free.begin() + static_cast<long>(i));
      return at;
    }
    if (s.used + w <= p.width) {
      AtlasPlace at{page, s.used + border_, s.y + border_};
      s.used += w;
      return at;
    }
  }
  if (p.next_shelf_y + h > p.height || w > p.width) return std::nullopt;
  Shelf s{p.next_shelf_y, h, w, {}};
  p.next_shelf_y += h;
  p.shelves.push_back(s);
  return AtlasPlace{page, border_, s.y + border_};
}

AtlasPlace Atlas::place(int width, int height) {
  const int w = width + 2 * border_;
  const int h = height + 2 * border_;
  if (w > page_size_ || h > page_size_) {
    for (int i = 0; i < page_count(); ++i) {
      Page& p = pages_[static_cast<std::size_t>(i)];
      if (p.own && !p.in_use) {
        p = Page{w, h, h, {}, true, true};
        return AtlasPlace{i, border_, border_};
      }
    }
    pages_.push_back(Page{w, h, h, {}, true, true});
    return AtlasPlace{page_count() - 1, border_, border_};
  }
  for (int i = 0; i < page_count(); ++i) {
    if (pages_[static_cast<std::size_t>(i)].own) continue;
    if (auto at = place_on(i, w, h)) return *at;
  }
  pages_.push_back(Page{page_size_, page_size_, 0, {}, false, true});
  return *place_on(page_count() - 1, w, h);
}

bool Atlas::page_in_use(int page) const {
  const Page& p = pages_[static_cast<std::size_t>(page)];
  return p.own ? p.in_use : !p.shelves.empty();
}

AtlasSize Atlas::extent(int page) const {
  const Page& p = pages_[static_cast<std::size_t>(page)];
  if (p.own) return {p.width, p.height};
  AtlasSize size{0, p.next_shelf_y};
  for (const Shelf& s : p.shelves) size.width = std::max(size.width, s.used);
  return size;
}

void Atlas::seal(int page) {
  const AtlasSize size = extent(page);
  Page& p = pages_[static_cast<std::size_t>(page)];
  p.width = size.width;
  p.height = size.height;
}

void Atlas::release(const AtlasPlace& at, int width) {
  if (at.page < 0 || at.page >= page_count()) return;
  Page& p = pages_[static_cast<std::size_t>(at.page)];
  if (p.own) {
    p.in_use = false;
    return;
  }
  const int x = at.x - border_, y = at.y - border_, w = width + 2 * border_;
  for (Shelf& s : p.shelves) {
    if (s.y != y) continue;
    auto it = s.free.begin();
    while (it != s.free.end() && it->x < x) ++it;
    it = s.free.insert(it, Span{x, w});
    // Merge with the span after, then with the span before.
    if (auto next = it + 1; next != s.free.end() && it->x + it->width == next->x) {
      it->width += next->width;
      s.free.erase(next);
    }
    if (it != s.free.begin()) {
      auto before = it - 1;
      if (before->x + before->width == it->x) {
        before->width += it->width;
        it = s.free.erase(it) - 1;
      }
    }
    // A span reaching the unused end becomes part of it.
    if (it->x + it->width == s.used) {
      s.used = it->x;
      s.free.erase(it);
    }
    break;
  }
  // Empty shelves at the bottom of the page go back to the page; a page left empty is unsealed.
  while (!p.shelves.empty() && p.shelves.back().used == 0 && p.shelves.back().free.empty()) {
    p.next_shelf_y = p.shelves.back().y;
    p.shelves.pop_back();
  }
  if (p.shelves.empty()) p.width = p.height = page_size_;
}

}  // namespace platform
