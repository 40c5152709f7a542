// Shelf packing of many small pictures into a few texture pages. Drawing consecutive sprites from
// one texture spares the renderer a texture switch per draw, which software rasterisers pay for
// with a flush. Each picture keeps a transparent border of `border` pixels, so that
// nearest-neighbour sampling of a turned sprite never picks up its neighbour. A page takes
// pictures up to page_size x page_size until it is sealed; its texture is then made at the size
// of what it holds (extent), and later pictures go on it only where they fit inside that.
#pragma once

#include <optional>
#include <vector>

namespace platform {

struct AtlasSize {
  int width = 0;
  int height = 0;
};

struct AtlasPlace {
  int page = 0;
  int x = 0;  // the picture's top-left pixel on its page
  int y = 0;
};

class Atlas {
 public:
  explicit Atlas(int page_size = 2048, int border = 1) : page_size_(page_size), border_(border) {}

  // Room for a width x height picture; a picture too large for a page gets a page of its own,
  // its own size with the border.
  AtlasPlace place(int width, int height);
  // Gives the place of a picture `width` wide back, for the next pictures to use. A page left
  // holding nothing (a picture's own page as soon as its picture goes) is no longer in use: it is
  // unsealed, and used again for the next pictures that fit it (a large picture, for an own page).
  void release(const AtlasPlace& at, int width);
  bool page_in_use(int page) const;
  int page_count() const { return static_cast<int>(pages_.size()); }
  int border() const { return border_; }
  // The columns and rows the page's pictures reach, borders included.
  AtlasSize extent(int page) const;
  // From now on the page takes pictures only inside its extent now (its texture is that size).
  void seal(int page);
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
    int width = 0;  // how far pictures may reach: page_size_ until sealed
    int height = 0;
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
