// Canvas, keyed sheet and shape helpers; the distance functions follow the usual closed forms.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace paint {

// Holds the pixel arithmetic behind the pictures: colour mixing, signed distances, painting and
// conversion to bytes. A caller describes a shape by a distance function; Canvas::fill samples it
// at pixel centres, turns the distance into coverage and blends in the shader's colour. Colours
// stay as unclamped doubles until export, where to_byte limits and rounds them.
// Canvas::to_keyed_rgb8 and KeyedSheet share the same two helpers, so they agree on which pixels
// are opaque and keep those off exact black.
Rgb rgb_mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb rgb_scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb rgb_add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Eases from 0 to 1 with zero slope at both ends: a quarter of the way gives about 0.16, halfway
// 0.5. The edges must differ, since their difference is the divisor.
double smoothstep(double e0, double e1, double x) {
  const double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

double sdf_circle(double x, double y, Vec c, double radius) { return std::hypot(x - c.x, y - c.y) - radius; }

double sdf_segment(double x, double y, Vec a, Vec b, double radius) {
  const double px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
  const double len2 = bx * bx + by * by;
  // h is the position of the nearest point along the segment, held between its ends. A segment of
  // zero length becomes a disc around a.
  const double h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - bx * h, py - by * h) - radius;
}

// Needs at least one point, and neighbouring points must differ, because a zero-length edge would
// divide zero by zero. The outline closes itself and may run in either direction.
double sdf_polygon(double x, double y, const std::vector<Vec>& v) {
  double d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
  double s = 1;
  // j trails i and starts at the last point, so the closing edge is included.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    const double wx = x - v[i].x, wy = y - v[i].y;
    const double h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    const double bx = wx - ex * h, by = wy - ey * h;
    d = std::min(d, bx * bx + by * by);
    // Flips the sign for each edge crossed by a sideways ray from the point. One end is tested
    // with >= and the other with <, so a corner shared by two edges is not counted twice.
    const bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  // d holds the squared distance until here, which saves a square root per edge.
  return s * std::sqrt(d);
}

double sdf_rounded_box(double x, double y, Vec c, Vec half, double radius) {
  // half is the full half-size with the rounding included. With half-width 8 and radius 1, a point
  // 10 to the right of the centre gives qx = 3 and a distance of 2.
  const double qx = std::abs(x - c.x) - half.x + radius, qy = std::abs(y - c.y) - half.y + radius;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Pixels off the canvas are ignored, so callers may paint boxes that overhang it.
void Canvas::blend(int x, int y, Rgb colour, double alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
  Rgb& p = at(x, y);
  p = rgb_mix(p, colour, std::min(alpha, 1.0));
}

void Canvas::fill(const Sdf& sdf, const Shader& shader, double opacity, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const double d = sdf(cx, cy);
      // Coverage is one half on the edge, full from half a pixel inside and zero from half a pixel
      // outside. The box must therefore leave a small margin around the shape or its soft edge is
      // cut.
      const double coverage = clamp01(0.5 - d);
      if (coverage > 0) blend(x, y, shader(cx, cy, d), coverage * opacity);
    }
  }
}

void Canvas::fill(const Sdf& sdf, Rgb colour, double opacity, int x0, int y0, int x1, int y1) {
  fill(sdf, [colour](double, double, double) { return colour; }, opacity, x0, y0, x1, y1);
}

void Canvas::bleed(const Sdf& sdf, const Shader& shader, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double cx = x + 0.5, cy = y + 0.5, d = sdf(cx, cy);
      // Overwrites the pixel instead of blending, so a bleed run after the fills would erase their
      // soft edges.
      if (d <= 1.5) at(x, y) = shader(cx, cy, d);
    }
}

void Canvas::bleed(const Sdf& sdf, Rgb colour, int x0, int y0, int x1, int y1) {
  bleed(sdf, [colour](double, double, double) { return colour; }, x0, y0, x1, y1);
}

// Clamping here matters because rgb_add and rgb_scale can push a channel above 1.
static std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0)); }

std::vector<std::uint8_t> Canvas::to_rgb8() const {
  std::vector<std::uint8_t> out;
  out.reserve(pixels_.size() * 3);
  for (const Rgb& p : pixels_) {
    out.push_back(to_byte(p.r));
    out.push_back(to_byte(p.g));
    out.push_back(to_byte(p.b));
  }
  return out;
}

namespace {

bool mostly_inside(const Sdf& sdf, int x, int y) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx)
      if (sdf(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) <= 0) ++inside;
  return inside >= 8;
}

void put_opaque(std::uint8_t* out, Rgb c) {
  // The test for black has to use the rounded bytes: a channel of 0.001 is not zero but still
  // rounds to 0.
  out[0] = to_byte(c.r), out[1] = to_byte(c.g), out[2] = to_byte(c.b);
  // The card keys out exact black, so an opaque pixel that rounds to black becomes (1,1,1).
  if (out[0] == 0 && out[1] == 0 && out[2] == 0) out[0] = out[1] = out[2] = 1;
}

}  // namespace

std::vector<std::uint8_t> Canvas::to_keyed_rgb8(const Sdf& shape) const {
  std::vector<std::uint8_t> out(pixels_.size() * 3, 0);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (mostly_inside(shape, x, y)) put_opaque(&out[(static_cast<std::size_t>(y) * width_ + x) * 3], at(x, y));
  return out;
}

// The colour is not multiplied by alpha, so edge pixels carry whatever the canvas holds there.
std::vector<std::uint8_t> Canvas::to_rgba8(const Sdf& shape) const {
  std::vector<std::uint8_t> out;
  out.reserve(pixels_.size() * 4);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Rgb& p = at(x, y);
      out.insert(out.end(), {to_byte(p.r), to_byte(p.g), to_byte(p.b), to_byte(0.5 - shape(x + 0.5, y + 0.5))});
    }
  return out;
}

KeyedSheet::KeyedSheet(int width, int height)
    : width_(width),
      height_(height),
      mask_(static_cast<std::size_t>(width) * height, 0),
      colour_(static_cast<std::size_t>(width) * height) {}

void KeyedSheet::fill(const Sdf& sdf, const Shader& shader, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!mostly_inside(sdf, x, y)) continue;
      const double cx = x + 0.5, cy = y + 0.5;
      // The mask is kept apart from the colour so that a pixel painted black still counts as
      // opaque. A later fill replaces an earlier one without blending.
      mask_[index(x, y)] = 1;
      colour_[index(x, y)] = shader(cx, cy, sdf(cx, cy));
    }
  }
}

std::vector<std::uint8_t> KeyedSheet::to_rgb8() const {
  std::vector<std::uint8_t> out(mask_.size() * 3, 0);
  for (std::size_t i = 0; i < mask_.size(); ++i)
    if (mask_[i]) put_opaque(&out[i * 3], colour_[i]);
  return out;
}

// The state moves by a fixed odd step, and the shifts and multiplications scramble a copy of it.
// Unsigned overflow wraps, which the method relies on.
std::uint64_t Random::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly, and scaling by 2 to the power -53 gives a fraction below
// 1. Each call uses one draw.
double Random::uniform(double lo, double hi) {
  return lo + (hi - lo) * static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace paint
