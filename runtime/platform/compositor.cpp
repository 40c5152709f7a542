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

// The AVX2 loops are built on 64-bit x86 (where float arithmetic has no excess precision, so both
// loops round alike) with GCC or Clang; not for Windows, where GCC does not keep the stack aligned
// for the 32-byte values a loop may spill.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define SNOWCARD_COMPOSITOR_AVX2 1
#include <immintrin.h>
#else
#define SNOWCARD_COMPOSITOR_AVX2 0
#endif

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

// One row of a turned quad: pixel px's centre, turned back about the quad's centre, lands at
// (u, v) in the picture, computed with the same float operations in every kernel so that they
// pick the same texels.
struct TurnedRow {
  const std::uint32_t* texels;
  std::size_t texels_wide;
  float tw, th;        // the picture's size
  float c, s;          // the turn's cosine and sine
  float cx;            // the quad's centre across
  float half_w, half_h;
  float su, sv;        // picture pixels per quad pixel
  float dy_s, dy_c;    // the row's centre below the quad's centre, times s and c
  bool keyed;
  std::uint32_t intensity;
};

void turned_row_scalar(std::uint32_t* out, int first, int last, const TurnedRow& t) {
  for (int px = first; px < last; ++px) {
    const float dx = static_cast<float>(px) + 0.5f - t.cx;
    const float u = (dx * t.c + t.dy_s + t.half_w) * t.su;
    const float v = (t.dy_c - dx * t.s + t.half_h) * t.sv;
    if (!(u >= 0.0f && v >= 0.0f && u < t.tw && v < t.th)) continue;
    const auto ui = static_cast<std::size_t>(u);
    const auto vi = static_cast<std::size_t>(v);
    put(out + px, t.texels[vi * t.texels_wide + ui], t.keyed, t.intensity);
  }
}

void upright_row_scalar(std::uint32_t* out, const std::uint32_t* src, int n, bool keyed, std::uint32_t intensity) {
  for (int i = 0; i < n; ++i) put(out + i, src[i], keyed, intensity);
}

#if SNOWCARD_COMPOSITOR_AVX2
// Eight pixels at a time, the same arithmetic as put(): every 8-bit product and its division by
// 255 fits a 16-bit lane, red and blue side by side as in div255_pair. Lanes off `mask` keep
// their pixels.
__attribute__((target("avx2"))) inline __m256i div255_lanes(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), _mm256_set1_epi16(128)), 8);
}

// `whole`: all eight pixels at `out` lie on the frame, so that those off the mask may be read and
// written back unchanged (a masked store is slow on some processors).
__attribute__((target("avx2"))) inline void put8(std::uint32_t* out, __m256i texel, __m256i mask, bool whole,
                                                 bool keyed, std::uint32_t intensity) {
  auto* at = reinterpret_cast<__m256i*>(out);
  const __m256i d = whole ? _mm256_loadu_si256(at) : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), mask);
  __m256i result = _mm256_and_si256(texel, _mm256_set1_epi32(0xFFFFFF));
  if (keyed) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    const __m256i x = _mm256_mullo_epi16(_mm256_srli_epi32(texel, 24), _mm256_set1_epi32(static_cast<int>(intensity)));
    const __m256i opacity = div255_lanes(x);  // in the low 16 bits of each pixel
    const __m256i op2 = _mm256_or_si256(opacity, _mm256_slli_epi32(opacity, 16));
    const __m256i rest2 = _mm256_sub_epi16(low, op2);
    const __m256i red_blue = _mm256_add_epi16(div255_lanes(_mm256_mullo_epi16(_mm256_and_si256(texel, low), op2)),
                                              div255_lanes(_mm256_mullo_epi16(_mm256_and_si256(d, low), rest2)));
    const __m256i green =
        _mm256_add_epi16(div255_lanes(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(texel, 8), low), op2)),
                         div255_lanes(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), low), rest2)));
    result = _mm256_or_si256(red_blue, _mm256_slli_epi32(_mm256_and_si256(green, _mm256_set1_epi32(0xFFFF)), 8));
  }
  if (whole) {
    _mm256_storeu_si256(at, _mm256_blendv_epi8(d, result, mask));
  } else {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out), mask, result);
  }
}

__attribute__((target("avx2"))) void turned_row_avx2(std::uint32_t* out, int first, int last, int row_width,
                                                     const TurnedRow& t) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 c = _mm256_set1_ps(t.c), s = _mm256_set1_ps(t.s), cx = _mm256_set1_ps(t.cx);
  const __m256 half = _mm256_set1_ps(0.5f), dy_s = _mm256_set1_ps(t.dy_s), dy_c = _mm256_set1_ps(t.dy_c);
  const __m256 half_w = _mm256_set1_ps(t.half_w), half_h = _mm256_set1_ps(t.half_h);
  const __m256 su = _mm256_set1_ps(t.su), sv = _mm256_set1_ps(t.sv);
  const __m256 tw = _mm256_set1_ps(t.tw), th = _mm256_set1_ps(t.th), zero = _mm256_setzero_ps();
  const __m256i wide = _mm256_set1_epi32(static_cast<int>(t.texels_wide));
  for (int px = first; px < last; px += 8) {
    const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(px), lane);
    const __m256i inside_row = _mm256_cmpgt_epi32(_mm256_set1_epi32(last), at);
    const __m256 dx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(at), half), cx);
    const __m256 u = _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, c), dy_s), half_w), su);
    const __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_sub_ps(dy_c, _mm256_mul_ps(dx, s)), half_h), sv);
    const __m256 above = _mm256_and_ps(_mm256_cmp_ps(u, zero, _CMP_GE_OQ), _mm256_cmp_ps(v, zero, _CMP_GE_OQ));
    const __m256 below = _mm256_and_ps(_mm256_cmp_ps(u, tw, _CMP_LT_OQ), _mm256_cmp_ps(v, th, _CMP_LT_OQ));
    const __m256 inside = _mm256_and_ps(above, below);
    const __m256i mask = _mm256_and_si256(_mm256_castps_si256(inside), inside_row);
    if (_mm256_testz_si256(mask, mask)) continue;
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvttps_epi32(v), wide), _mm256_cvttps_epi32(u));
    const __m256i texel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(t.texels),
                                                      index, mask, 4);
    put8(out + px, texel, mask, px + 8 <= row_width, t.keyed, t.intensity);
  }
}

__attribute__((target("avx2"))) void upright_row_avx2(std::uint32_t* out, const std::uint32_t* src, int n, bool keyed,
                                                      std::uint32_t intensity) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int i = 0; i < n; i += 8) {
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lane);
    const bool whole = i + 8 <= n;
    const __m256i texel = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i))
                                : _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
    put8(out + i, texel, mask, whole, keyed, intensity);
  }
}
#endif

}  // namespace

bool Compositor::kernel_offered(Kernel kernel) {
  if (kernel == Kernel::scalar) return true;
#if SNOWCARD_COMPOSITOR_AVX2
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool Compositor::kernel_use(Kernel kernel) {
  if (!kernel_offered(kernel)) return false;
  kernel_ = kernel;
  return true;
}

void Compositor::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const auto pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  base_.assign(pixels, 0);
  own_frame_.assign(pixels, 0);
  frame_ = own_frame_.data();
  cells_x_ = (width_ + cell - 1) / cell;
  cells_y_ = (height_ + cell - 1) / cell;
  dirty_.assign(static_cast<std::size_t>(cells_x_) * static_cast<std::size_t>(cells_y_), 0);
  row_rects_.assign(static_cast<std::size_t>(cells_y_), {});
  drawn_ = List{};
  full_ = true;
}

void Compositor::frame_place(std::uint32_t* pixels) {
  frame_ = pixels != nullptr ? pixels : own_frame_.data();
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

// Draws one quad of picture `p` into `target` (a frame-sized buffer), only inside `clip`.
void Compositor::layer_draw(const Entry& e, const Picture& p, std::uint32_t* target, const Rect& clip) const {
  const Rect r = intersect(e.box, clip);
  if (r.w == 0) return;
  const Quad& q = e.quad;
  const bool keyed = q.keyed;
  const auto intensity = static_cast<std::uint32_t>(std::clamp(q.intensity, 0, 255));
  if (keyed && intensity == 0) return;
#if SNOWCARD_COMPOSITOR_AVX2
  const bool avx2 = kernel_ == Kernel::avx2;
#endif
  if (q.angle == 0.0f) {
    // Upright: the texel under a pixel's centre, in whole numbers.
    for (int py = r.y; py < r.y + r.h; ++py) {
      const long long v = (2LL * (py - q.y) + 1) * p.height / (2LL * q.h);
      const std::uint32_t* row = &p.argb[static_cast<std::size_t>(v) * static_cast<std::size_t>(p.width)];
      std::uint32_t* out = target + static_cast<std::size_t>(py) * static_cast<std::size_t>(width_);
      if (q.w == p.width) {
#if SNOWCARD_COMPOSITOR_AVX2
        if (avx2) {
          upright_row_avx2(out + r.x, row + (r.x - q.x), r.w, keyed, intensity);
          continue;
        }
#endif
        upright_row_scalar(out + r.x, row + (r.x - q.x), r.w, keyed, intensity);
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
  TurnedRow t{};
  t.texels = p.argb.data();
  t.texels_wide = static_cast<std::size_t>(p.width);
  t.tw = static_cast<float>(p.width);
  t.th = static_cast<float>(p.height);
  t.c = e.cos;
  t.s = e.sin;
  t.cx = static_cast<float>(q.x) + static_cast<float>(q.w) / 2.0f;
  const float cy = static_cast<float>(q.y) + static_cast<float>(q.h) / 2.0f;
  t.half_w = static_cast<float>(q.w) / 2.0f;
  t.half_h = static_cast<float>(q.h) / 2.0f;
  t.su = static_cast<float>(p.width) / static_cast<float>(q.w);
  t.sv = static_cast<float>(p.height) / static_cast<float>(q.h);
  t.keyed = keyed;
  t.intensity = intensity;
  // The row crosses the turned box between two offsets from the centre, where u and v enter and
  // leave the picture; only the pixels between them (and one beside, for rounding) are sampled,
  // each still tested itself.
  const double c = t.c, s = t.s;
  const double inv_c = c != 0.0 ? 1.0 / c : 0.0, inv_s = s != 0.0 ? 1.0 / s : 0.0;
  for (int py = r.y; py < r.y + r.h; ++py) {
    const float dy = static_cast<float>(py) + 0.5f - cy;
    double lo = -1e9, hi = 1e9;
    const auto narrow = [&lo, &hi](double slope, double inverse, double at_centre, double size) {
      if (slope == 0.0) {
        if (at_centre < 0.0 || at_centre >= size) hi = lo - 1;
        return;
      }
      double a = -at_centre * inverse, b = (size - at_centre) * inverse;
      if (a > b) std::swap(a, b);
      lo = std::max(lo, a);
      hi = std::min(hi, b);
    };
    narrow(c, inv_c, static_cast<double>(dy) * s + t.half_w, q.w);
    narrow(-s, -inv_s, static_cast<double>(dy) * c + t.half_h, q.h);
    if (hi < lo) continue;
    const int first = std::max(r.x, static_cast<int>(std::floor(t.cx + lo - 0.5)) - 1);
    const int last = std::min(r.x + r.w, static_cast<int>(std::ceil(t.cx + hi - 0.5)) + 2);
    if (first >= last) continue;
    t.dy_s = dy * t.s;
    t.dy_c = dy * t.c;
    std::uint32_t* out = target + static_cast<std::size_t>(py) * static_cast<std::size_t>(width_);
#if SNOWCARD_COMPOSITOR_AVX2
    if (avx2) {
      turned_row_avx2(out, first, last, width_, t);
      continue;
    }
#endif
    turned_row_scalar(out, first, last, t);
  }
}

void Compositor::base_compose() {
  std::fill(base_.begin(), base_.end(), pending_.clear_rgb);
  const Rect screen{0, 0, width_, height_};
  for (std::size_t i = 0; i < pending_.base_count; ++i) {
    if (const Picture* p = picture_of(pending_.entries[i])) layer_draw(pending_.entries[i], *p, base_.data(), screen);
  }
}

const Compositor::Picture* Compositor::picture_of(const Entry& entry) const {
  if (entry.box.w == 0) return nullptr;
  auto it = pictures_.find(entry.quad.texture);
  return it != pictures_.end() ? &it->second : nullptr;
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
    std::copy(base_.begin(), base_.end(), frame_);
    rects_.assign(1, screen);
    if (screen.w == 0 || screen.h == 0) rects_.clear();
    for (std::size_t i = now.base_count; i < now.entries.size(); ++i) {
      if (const Picture* p = picture_of(now.entries[i])) layer_draw(now.entries[i], *p, frame_, screen);
    }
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
        std::memcpy(frame_ + at, &base_[at], static_cast<std::size_t>(r.w) * sizeof(std::uint32_t));
      }
    }
    rect_stamp_.assign(rects_.size(), -1);
    for (std::size_t i = now.base_count; i < now.entries.size(); ++i) {
      const Entry& e = now.entries[i];
      const Picture* p = picture_of(e);
      if (p == nullptr) continue;
      for (int cy = e.box.y / cell; cy <= (e.box.y + e.box.h - 1) / cell; ++cy) {
        // A row's rectangles lie left to right: from the first that reaches the box to the last
        // that starts before its right edge.
        const auto& covering = row_rects_[static_cast<std::size_t>(cy)];
        auto from = std::partition_point(covering.begin(), covering.end(), [&](int index) {
          const Rect& r = rects_[static_cast<std::size_t>(index)];
          return r.x + r.w <= e.box.x;
        });
        for (auto at = from; at != covering.end(); ++at) {
          const Rect& r = rects_[static_cast<std::size_t>(*at)];
          if (r.x >= e.box.x + e.box.w) break;
          int& stamp = rect_stamp_[static_cast<std::size_t>(*at)];
          if (stamp == static_cast<int>(i)) continue;
          stamp = static_cast<int>(i);
          layer_draw(e, *p, frame_, r);
        }
      }
    }
  }
  std::swap(drawn_, pending_);
  full_ = false;
  return rects_;
}

}  // namespace platform
