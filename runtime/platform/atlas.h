// Shelf packing of many small pictures into a few square texture pages. Drawing consecutive
// sprites from one texture spares the renderer a texture switch per draw, which software
// rasterisers pay for with a flush. Each picture keeps a transparent border of `border` pixels,
// so that nearest-neighbour sampling of a turned sprite never picks up its neighbour.
#pragma once

#include <optional>
#include <vector>

namespace platform {

struct AtlasPlace {
  int page = 0;
  int x = 0;  // the picture's top-left pixel on its page
  int y = 0;
};

class Atlas {
 public:
  explicit Atlas(int page_size = 2048, int border = 1) : page_size_(page_size), border_(border) {}

  // Room for a width x height picture; a picture too large for a page gets a page of its own,
  // sized to fit (see page_size_of).
  AtlasPlace place(int width, int height);
  // Gives the place of a picture `width` wide back, for the next pictures to use. A picture's own
  // page becomes free as a whole (page_in_use turns false) and is used again for a large picture.
  void release(const AtlasPlace& at, int width);
  bool page_in_use(int page) const { return pages_[static_cast<std::size_t>(page)].in_use; }
  int page_count() const { return static_cast<int>(pages_.size()); }
  int border() const { return border_; }
  int page_size_of(int page) const { return pages_[static_cast<std::size_t>(page)].size; }
  void clear() { pages_.clear(); }

 private:
  struct Span {
    int x = 0;
    int width = 0;
  };
  struct Shelf {
    int y = 0;
    int height = 0;
    int used = 0;
    std::vector<Span> free;  // given-back spans left of `used`, in x order, never touching
  };
  struct Page {
    int size = 0;
    int next_shelf_y = 0;
    std::vector<Shelf> shelves;
    bool own = false;  // holds one large picture
    bool in_use = true;
  };
  std::optional<AtlasPlace> place_on(int page, int w, int h);

  int page_size_;
  int border_;
  std::vector<Page> pages_;
};

}  // namespace platform
