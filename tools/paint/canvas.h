// Floating-point RGB canvases, shape coverage from signed distances, and a fixed-seed random source.
// Everything here is plain double math so the pictures come out the same on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace paint {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

constexpr Rgb rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
Rgb rgb_mix(Rgb a, Rgb b, double t);
Rgb rgb_scale(Rgb a, double k);
Rgb rgb_add(Rgb a, Rgb b);

double clamp01(double v);
double smoothstep(double e0, double e1, double x);

struct Vec {
  double x = 0, y = 0;
};

// Signed distance in pixels: negative inside the shape.
using Sdf = std::function<double(double x, double y)>;
// The colour of a shape at a point; d is the signed distance there.
using Shader = std::function<Rgb(double x, double y, double d)>;

double sdf_circle(double x, double y, Vec centre, double radius);
double sdf_segment(double x, double y, Vec a, Vec b, double radius);
double sdf_polygon(double x, double y, const std::vector<Vec>& points);
double sdf_rounded_box(double x, double y, Vec centre, Vec half, double radius);

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {});
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Rgb& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void blend(int x, int y, Rgb colour, double alpha);

  // Paints a shape with one-pixel analytic anti-aliasing, over the pixel box [x0,x1) x [y0,y1).
  void fill(const Sdf& sdf, const Shader& shader, double opacity, int x0, int y0, int x1, int y1);
  void fill(const Sdf& sdf, Rgb colour, double opacity, int x0, int y0, int x1, int y1);
  // Paints the shape's colour, hard, out to 1.5 px past its edge. Done before the fills, it makes a
  // keyed picture's outline blend with the shape's own colour rather than whatever lies beneath.
  void bleed(const Sdf& sdf, const Shader& shader, int x0, int y0, int x1, int y1);
  void bleed(const Sdf& sdf, Rgb colour, int x0, int y0, int x1, int y1);

  // 8-bit RGB bytes, row by row.
  std::vector<std::uint8_t> to_rgb8() const;
  // The same, keyed: pixels the shape covers by half or more (4x4 samples) keep their colour and
  // never come out as exact black; all others become exact black, the card's transparent colour.
  std::vector<std::uint8_t> to_keyed_rgb8(const Sdf& shape) const;
  // 8-bit RGBA bytes whose alpha is the shape's anti-aliased coverage of each pixel.
  std::vector<std::uint8_t> to_rgba8(const Sdf& shape) const;

 private:
  int width_, height_;
  std::vector<Rgb> pixels_;
};

// A sheet with hard edges over the transparent colour (exact black). Each pixel is decided by
// 4x4 samples: half or more inside means opaque; opaque pixels never come out as black.
class KeyedSheet {
 public:
  KeyedSheet(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Marks the pixels the shape covers and colours them with the shader at the pixel centre.
  void fill(const Sdf& sdf, const Shader& shader, int x0, int y0, int x1, int y1);
  std::vector<std::uint8_t> to_rgb8() const;

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
  int width_, height_;
  std::vector<std::uint8_t> mask_;
  std::vector<Rgb> colour_;
};

// splitmix64: a small fixed-seed generator, so star fields and hills are the same on every run.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform(double lo, double hi);  // [lo, hi)

 private:
  std::uint64_t state_;
};

}  // namespace paint
