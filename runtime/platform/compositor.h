// The compositor: the seam's drawing primitives (pictures, clear, quads, present) over a frame in
// memory, for machines whose only renderer rasterises on the CPU anyway. It keeps the leading
// opaque layers (the clear and the background) composed once, compares each frame's draw list
// with the last one's and composes again only the 8-pixel cells that a changed quad covered or
// covers now, so that what is handed to the display follows the motion, not the screen's size.
// Portable: no display, no SDL; the SDL side pushes the rectangles it reports.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "runtime/platform/platform.h"

namespace platform {

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

class Compositor {
 public:
  Compositor() = default;
  Compositor(const Compositor&) = delete;  // its frame may be placed in memory it does not own
  Compositor& operator=(const Compositor&) = delete;

  // The frame's side of a dirty cell in pixels: a flake's old and new box cost little more than
  // themselves, and the cells stay few enough to merge into rectangles quickly.
  static constexpr int cell = 8;

  // A frame of width x height pixels, black; the next compose reports all of it.
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Gives (or replaces) picture `texture`; false when the bytes do not fit its size.
  bool texture_set(int texture, int width, int height, std::span<const std::uint8_t> rgba);
  void texture_release(int texture);
  void textures_clear();
  // The size of picture `texture`; 0 x 0 when it holds none.
  void picture_size(int texture, int& width, int& height) const;

  // The draw list of the next picture: a clear starts a new one, and so does the first draw after
  // a compose.
  void clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void draw(const Quad& quad);

  // Composes the picture drawn since the last compose into the frame and returns the rectangles
  // whose pixels may have changed (the whole frame the first time, after a resize or a
  // redraw_all); composing again without new draws changes nothing and returns none.
  const std::vector<Rect>& compose();
  // The next compose composes and reports the whole frame (the display lost what it showed).
  void redraw_all() { full_ = true; }

  // The composed frame: width x height pixels, 0x00RRGGBB, top row first, no padding.
  const std::uint32_t* pixels() const { return frame_; }
  // Composes into `pixels` (width x height, laid out as above: the display's own memory, so that
  // nothing is copied to show it) from now on, or into the compositor's own memory again with
  // nullptr; either way the next compose composes the whole frame. A resize goes back to its own.
  void frame_place(std::uint32_t* pixels);

  // The pixel loops: plain C++ on every processor, and eight pixels at a time with AVX2 where the
  // processor has it (the build targets the baseline, so the choice is made when the program
  // runs). Both draw the same pixels; a compositor starts with the fastest offered.
  enum class Kernel { scalar, avx2 };
  static bool kernel_offered(Kernel kernel);
  // False (and no change) when the processor or the build does not offer `kernel`.
  bool kernel_use(Kernel kernel);
  Kernel kernel() const { return kernel_; }

 private:
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // 0xAARRGGBB
    std::uint64_t generation = 0;
  };
  // One quad of a draw list with what decides its pixels: the picture's generation changes with
  // every texture_set, so a picture given again counts as a change.
  struct Entry {
    Quad quad;
    std::uint64_t generation = 0;
    Rect box;  // every pixel the quad can touch, on the frame; empty when it touches none
    float cos = 1.0f;  // the turn's cosine and sine, as the sampler uses them
    float sin = 0.0f;
  };
  struct List {
    bool cleared = false;
    std::uint32_t clear_rgb = 0;
    std::vector<Entry> entries;
    std::size_t base_count = 0;  // leading opaque entries, composed into the base
  };

  Rect box_of(const Quad& quad, float& cos, float& sin) const;
  const Picture* picture_of(const Entry& entry) const;
  void layer_draw(const Entry& entry, const Picture& picture, std::uint32_t* target, const Rect& clip) const;
  void base_compose();
  void cells_mark(const Rect& box);
  void rects_from_cells();

  Kernel kernel_ = kernel_offered(Kernel::avx2) ? Kernel::avx2 : Kernel::scalar;
  int width_ = 0;
  int height_ = 0;
  std::map<int, Picture> pictures_;
  std::uint64_t generations_ = 0;
  std::vector<std::uint32_t> base_;   // the clear and the leading opaque quads
  std::vector<std::uint32_t> own_frame_;
  std::uint32_t* frame_ = nullptr;    // the composed picture: own_frame_'s, or placed
  List drawn_;                        // the list composed last
  List pending_;                      // the list being drawn
  bool pending_open_ = false;
  bool full_ = true;
  int cells_x_ = 0;
  int cells_y_ = 0;
  std::vector<std::uint8_t> dirty_;  // one per cell
  std::vector<Rect> rects_;
  std::vector<std::vector<int>> row_rects_;  // per cell row, the rectangles that cover it
  std::vector<int> rect_stamp_;              // the last entry drawn into each rectangle
};

}  // namespace platform
