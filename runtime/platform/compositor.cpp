// The compositor's drawing and its bookkeeping of what changed. Sampling is nearest-neighbour at
// each pixel's centre, mapped back through the quad's turn and zoom (as a rasteriser's texture
// lookup does); blending is 8-bit integer arithmetic: the quad's opacity is the picture's alpha
// times the intensity over 255, and source and screen are weighed by it and rounded apart, as
// Mesa's blending does, so that the two ways of drawing agree to the level.
#include "runtime/platform/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace platform {
namespace {

Rect intersect(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x);
  const int y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w);
  const int y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool same(const Quad& a, const Quad& b) {
  return a.texture == b.texture && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
         std::memcmp(&a.angle, &b.angle, sizeof a.angle) == 0 && a.intensity == b.intensity && a.keyed == b.keyed;
}

// x / 255 for x up to 255 x 255, rounded as Mesa's 8-bit blending rounds it (to nearest, except a
// few values just above a half, which go down: 236 x 208 gives 192, not 193).
inline std::uint32_t div255(std::uint32_t x) { return (x + (x >> 8) + 128) >> 8; }

// div255 on the two 16-bit halves of x at once (red and blue side by side): every half stays
// under 65536 through the sum, so neither carries into the other.
inline std::uint32_t div255_pair(std::uint32_t x) {
  return ((x + ((x >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
}

inline void put(std::uint32_t* out, std::uint32_t texel, bool keyed, std::uint32_t intensity) {
  if (!keyed) {
    *out = texel & 0xFFFFFFu;
    return;
  }
  const std::uint32_t opacity = div255((texel >> 24) * intensity);
  if (opacity == 0) return;
  if (opacity == 255) {
    *out = texel & 0xFFFFFFu;
    return;
  }
  // Source and screen each weighed and rounded apart, as an 8-bit blending unit does.
  const std::uint32_t d = *out;
  const std::uint32_t rest = 255 - opacity;
  const std::uint32_t red_blue = div255_pair((texel & 0x00FF00FFu) * opacity) + div255_pair((d & 0x00FF00FFu) * rest);
  const std::uint32_t green = div255(((texel >> 8) & 255u) * opacity) + div255(((d >> 8) & 255u) * rest);
  *out = red_blue | green << 8;
}

}  // namespace

void Compositor::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const auto pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  base_.assign(pixels, 0);
  frame_.assign(pixels, 0);
  cells_x_ = (width_ + cell - 1) / cell;
  cells_y_ = (height_ + cell - 1) / cell;
  dirty_.assign(static_cast<std::size_t>(cells_x_) * static_cast<std::size_t>(cells_y_), 0);
  row_rects_.assign(static_cast<std::size_t>(cells_y_), {});
  drawn_ = List{};
  full_ = true;
}

bool Compositor::texture_set(int texture, int width, int height, std::span<const std::uint8_t> rgba) {
  if (!rgba_fits(rgba, width, height)) return false;
  Picture& p = pictures_[texture];
  p.width = width;
  p.height = height;
  p.argb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < p.argb.size(); ++i) {
    const std::uint8_t* s = &rgba[i * 4];
    p.argb[i] = std::uint32_t{s[3]} << 24 | std::uint32_t{s[0]} << 16 | std::uint32_t{s[1]} << 8 | s[2];
  }
  p.generation = ++generations_;
  return true;
}

void Compositor::texture_release(int texture) { pictures_.erase(texture); }

void Compositor::textures_clear() { pictures_.clear(); }

void Compositor::picture_size(int texture, int& width, int& height) const {
  auto it = pictures_.find(texture);
  width = it != pictures_.end() ? it->second.width : 0;
  height = it != pictures_.end() ? it->second.height : 0;
}

void Compositor::clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  pending_.entries.clear();
  pending_.cleared = true;
  pending_.clear_rgb = std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
  pending_open_ = true;
}

void Compositor::draw(const Quad& quad) {
  if (!pending_open_) {
    pending_.entries.clear();
    pending_.cleared = false;
    pending_.clear_rgb = 0;
    pending_open_ = true;
  }
  auto it = pictures_.find(quad.texture);
  Entry e{quad, it != pictures_.end() ? it->second.generation : 0, {}};
  if (e.generation != 0) e.box = box_of(quad, e.cos, e.sin);
  pending_.entries.push_back(e);
}

// The pixels a quad can touch: its unrotated box decides whether it is drawn at all; a turned one
// covers the pixels whose centres lie inside the box around its turned corners (give or take a
// hundredth of a pixel, far more than the sampler's rounding). Gives the sampler's cosine and sine.
Rect Compositor::box_of(const Quad& q, float& cos, float& sin) const {
  const Rect screen{0, 0, width_, height_};
  const Rect upright{q.x, q.y, q.w, q.h};
  if (q.w <= 0 || q.h <= 0 || intersect(upright, screen).w == 0) return {};
  if (q.angle == 0.0f) return intersect(upright, screen);
  const double a = static_cast<double>(q.angle) * (std::numbers::pi / 180.0);
  const double ca = std::cos(a);
  const double sa = std::sin(a);
  cos = static_cast<float>(ca);
  sin = static_cast<float>(sa);
  const double c = std::fabs(ca);
  const double s = std::fabs(sa);
  const double cx = q.x + q.w / 2.0;
  const double cy = q.y + q.h / 2.0;
  const double ex = q.w / 2.0 * c + q.h / 2.0 * s;
  const double ey = q.w / 2.0 * s + q.h / 2.0 * c;
  constexpr double slack = 0.01;
  const int x0 = static_cast<int>(std::ceil(cx - ex - 0.5 - slack));
  const int y0 = static_cast<int>(std::ceil(cy - ey - 0.5 - slack));
  const int x1 = static_cast<int>(std::floor(cx + ex - 0.5 + slack)) + 1;
  const int y1 = static_cast<int>(std::floor(cy + ey - 0.5 + slack)) + 1;
  return intersect({x0, y0, x1 - x0, y1 - y0}, screen);
}

// Draws one quad into `target` (a frame-sized buffer), only inside `clip`.
void Compositor::layer_draw(const Entry& e, std::uint32_t* target, const Rect& clip) const {
  const Rect r = intersect(e.box, clip);
  if (r.w == 0) return;
  auto it = pictures_.find(e.quad.texture);
  if (it == pictures_.end()) return;
  const Picture& p = it->second;
  const Quad& q = e.quad;
  const bool keyed = q.keyed;
  const auto intensity = static_cast<std::uint32_t>(std::clamp(q.intensity, 0, 255));
  if (keyed && intensity == 0) return;
  if (q.angle == 0.0f) {
    // Upright: the texel under a pixel's centre, in whole numbers.
    for (int py = r.y; py < r.y + r.h; ++py) {
      const long long v = (2LL * (py - q.y) + 1) * p.height / (2LL * q.h);
      const std::uint32_t* row = &p.argb[static_cast<std::size_t>(v) * static_cast<std::size_t>(p.width)];
      std::uint32_t* out = target + static_cast<std::size_t>(py) * static_cast<std::size_t>(width_);
      if (q.w == p.width) {
        const std::uint32_t* src = row + (r.x - q.x);
        for (int px = r.x; px < r.x + r.w; ++px) put(out + px, *src++, keyed, intensity);
      } else {
        for (int px = r.x; px < r.x + r.w; ++px) {
          const long long u = (2LL * (px - q.x) + 1) * p.width / (2LL * q.w);
          put(out + px, row[u], keyed, intensity);
        }
      }
    }
    return;
  }
  // Turned: each pixel's centre is turned back about the quad's centre into the upright box, and
  // takes the texel there; centres outside the box are not covered.
  const float c = e.cos;
  const float s = e.sin;
  const float cx = static_cast<float>(q.x) + static_cast<float>(q.w) / 2.0f;
  const float cy = static_cast<float>(q.y) + static_cast<float>(q.h) / 2.0f;
  const float half_w = static_cast<float>(q.w) / 2.0f;
  const float half_h = static_cast<float>(q.h) / 2.0f;
  const float su = static_cast<float>(p.width) / static_cast<float>(q.w);
  const float sv = static_cast<float>(p.height) / static_cast<float>(q.h);
  const float tw = static_cast<float>(p.width);
  const float th = static_cast<float>(p.height);
  for (int py = r.y; py < r.y + r.h; ++py) {
    const float dy = static_cast<float>(py) + 0.5f - cy;
    std::uint32_t* out = target + static_cast<std::size_t>(py) * static_cast<std::size_t>(width_);
    // The row crosses the turned box between two offsets from the centre, where u and v enter and
    // leave the picture; only the pixels between them (and one beside, for rounding) are sampled,
    // each still tested itself.
    double lo = -1e9, hi = 1e9;
    const auto narrow = [&lo, &hi](double slope, double at_centre, double size) {
      if (slope == 0.0) {
        if (at_centre < 0.0 || at_centre >= size) hi = lo - 1;
        return;
      }
      double a = -at_centre / slope, b = (size - at_centre) / slope;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, a);
      hi = std::min(hi, b);
    };
    narrow(c, static_cast<double>(dy) * s + half_w, q.w);
    narrow(-s, static_cast<double>(dy) * c + half_h, q.h);
    if (hi < lo) continue;
    const int first = std::max(r.x, static_cast<int>(std::floor(cx + lo - 0.5)) - 1);
    const int last = std::min(r.x + r.w, static_cast<int>(std::ceil(cx + hi - 0.5)) + 2);
    for (int px = first; px < last; ++px) {
      const float dx = static_cast<float>(px) + 0.5f - cx;
      const float u = (dx * c + dy * s + half_w) * su;
      const float v = (dy * c - dx * s + half_h) * sv;
      if (!(u >= 0.0f && v >= 0.0f && u < tw && v < th)) continue;
      const auto ui = static_cast<std::size_t>(u);
      const auto vi = static_cast<std::size_t>(v);
      put(out + px, p.argb[vi * static_cast<std::size_t>(p.width) + ui], keyed, intensity);
    }
  }
}

void Compositor::base_compose() {
  std::fill(base_.begin(), base_.end(), pending_.clear_rgb);
  const Rect screen{0, 0, width_, height_};
  for (std::size_t i = 0; i < pending_.base_count; ++i) layer_draw(pending_.entries[i], base_.data(), screen);
}

void Compositor::cells_mark(const Rect& box) {
  if (box.w == 0) return;
  const int x0 = box.x / cell;
  const int x1 = (box.x + box.w - 1) / cell;
  for (int cy = box.y / cell; cy <= (box.y + box.h - 1) / cell; ++cy) {
    std::uint8_t* row = &dirty_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cells_x_)];
    std::fill(row + x0, row + x1 + 1, std::uint8_t{1});
  }
}

// Runs of dirty cells in each row of cells, a run continuing the same run of the row above
// growing that rectangle downward.
void Compositor::rects_from_cells() {
  rects_.clear();
  struct Run {
    int x0, x1, rect;
  };
  std::vector<Run> above;
  std::vector<Run> here;
  for (int cy = 0; cy < cells_y_; ++cy) {
    auto& covering = row_rects_[static_cast<std::size_t>(cy)];
    covering.clear();
    here.clear();
    std::uint8_t* row = &dirty_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cells_x_)];
    std::size_t a = 0;
    for (int cx = 0; cx < cells_x_;) {
      if (!row[cx]) {
        ++cx;
        continue;
      }
      const int x0 = cx;
      while (cx < cells_x_ && row[cx]) row[cx++] = 0;
      while (a < above.size() && above[a].x0 < x0) ++a;
      int index;
      const int top = cy * cell;
      const int rows = std::min(cell, height_ - top);
      if (a < above.size() && above[a].x0 == x0 && above[a].x1 == cx) {
        index = above[a].rect;
        rects_[static_cast<std::size_t>(index)].h += rows;
      } else {
        index = static_cast<int>(rects_.size());
        const int left = x0 * cell;
        rects_.push_back({left, top, std::min(cx * cell, width_) - left, rows});
      }
      here.push_back({x0, cx, index});
      covering.push_back(index);
    }
    std::swap(above, here);
  }
}

const std::vector<Rect>& Compositor::compose() {
  if (!pending_open_ && !full_) {
    rects_.clear();
    return rects_;
  }
  pending_open_ = false;
  List& now = pending_;
  now.base_count = 0;
  while (now.base_count < now.entries.size() && !now.entries[now.base_count].quad.keyed) ++now.base_count;

  bool base_same = !full_ && now.cleared == drawn_.cleared && now.clear_rgb == drawn_.clear_rgb &&
                   now.base_count == drawn_.base_count;
  for (std::size_t i = 0; base_same && i < now.base_count; ++i) {
    base_same = same(now.entries[i].quad, drawn_.entries[i].quad) &&
                now.entries[i].generation == drawn_.entries[i].generation;
  }
  const Rect screen{0, 0, width_, height_};
  if (!base_same) {
    base_compose();
    frame_ = base_;
    rects_.assign(1, screen);
    if (screen.w == 0 || screen.h == 0) rects_.clear();
    for (std::size_t i = now.base_count; i < now.entries.size(); ++i) layer_draw(now.entries[i], frame_.data(), screen);
  } else {
    const std::size_t n = std::max(now.entries.size(), drawn_.entries.size());
    for (std::size_t i = now.base_count; i < n; ++i) {
      const Entry* old = i < drawn_.entries.size() ? &drawn_.entries[i] : nullptr;
      const Entry* neu = i < now.entries.size() ? &now.entries[i] : nullptr;
      if (old && neu && same(old->quad, neu->quad) && old->generation == neu->generation) continue;
      if (old) cells_mark(old->box);
      if (neu) cells_mark(neu->box);
    }
    rects_from_cells();
    for (const Rect& r : rects_) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(r.x);
        std::memcpy(&frame_[at], &base_[at], static_cast<std::size_t>(r.w) * sizeof(std::uint32_t));
      }
    }
    rect_stamp_.assign(rects_.size(), -1);
    for (std::size_t i = now.base_count; i < now.entries.size(); ++i) {
      const Entry& e = now.entries[i];
      if (e.box.w == 0) continue;
      for (int cy = e.box.y / cell; cy <= (e.box.y + e.box.h - 1) / cell; ++cy) {
        for (int index : row_rects_[static_cast<std::size_t>(cy)]) {
          int& stamp = rect_stamp_[static_cast<std::size_t>(index)];
          if (stamp == static_cast<int>(i)) continue;
          stamp = static_cast<int>(i);
          layer_draw(e, frame_.data(), rects_[static_cast<std::size_t>(index)]);
        }
      }
    }
  }
  std::swap(drawn_, pending_);
  full_ = false;
  return rects_;
}

}  // namespace platform
