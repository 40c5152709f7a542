// Greeting banners, 550 x 118, on exact black. Set A: a gilt-framed red plaque with script lettering.
// Set B: a green ribbon with swallowtail ends and two lines of serif lettering.
// Each banner is painted on a canvas that starts in its outermost colour, so the anti-aliasing of
// inner details never pulls towards black; the outline itself is hard (see Canvas::to_keyed_rgb8).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas.h"
#include "lettering.h"
#include "pictures.h"

namespace paint {
namespace {

constexpr int kWidth = 550, kHeight = 118;

// Lays a coverage mask on the canvas with its top-left corner at (left, top).
template <class Colour>
void paint_mask(Canvas& c, const Mask& m, int left, int top, Colour colour, double opacity) {
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) c.blend(left + x, top + y, colour(left + x, top + y), m.at(x, y) * opacity);
}

// Lettering centred on (cx, cy) with a drop shadow and a vertical two-colour gradient.
void paint_lettering(Canvas& c, const Mask& text, double cx, double cy, Rgb top, Rgb bottom, Rgb shadow) {
  const int left = static_cast<int>(std::lround(cx - text.width / 2.0));
  const int y0 = static_cast<int>(std::lround(cy - text.height / 2.0));
  const Mask halo = mask_grow(text, 1.2);
  const int pad = (halo.width - text.width) / 2;
  paint_mask(c, halo, left - pad + 1, y0 - pad + 2, [shadow](int, int) { return shadow; }, 0.75);
  const double h = text.height;
  paint_mask(c, text, left, y0, [&](int, int y) { return rgb_mix(top, bottom, clamp01((y - y0) / h)); }, 1.0);
}

// A small six-armed star of strokes, for ornaments.
double ornament(double x, double y, Vec centre, double radius, double width) {
  double d = sdf_circle(x, y, centre, width * 1.6);
  for (int k = 0; k < 6; ++k) {
    const double a = std::numbers::pi / 2 + k * std::numbers::pi / 3;
    const Vec tip{centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)};
    d = std::min(d, sdf_segment(x, y, centre, tip, width));
    const Vec mid{centre.x + radius * 0.55 * std::cos(a), centre.y - radius * 0.55 * std::sin(a)};
    for (double side : {-0.6, 0.6}) {
      const Vec twig{mid.x + radius * 0.32 * std::cos(a + side), mid.y - radius * 0.32 * std::sin(a + side)};
      d = std::min(d, sdf_segment(x, y, mid, twig, width * 0.8));
    }
  }
  return d;
}

double star5(double x, double y, Vec centre, double radius) {
  std::vector<Vec> points;
  for (int k = 0; k < 10; ++k) {
    const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5, r = k % 2 ? radius * 0.45 : radius;
    points.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return sdf_polygon(x, y, points);
}

Picture banner_plaque() {
  const Rgb gold_dark = rgb8(168, 118, 40), gold_light = rgb8(252, 224, 142);
  const Vec centre{kWidth / 2.0, kHeight / 2.0};
  auto outline = [centre](double x, double y) { return sdf_rounded_box(x, y, centre, {274, 58}, 22); };
  // Gilt frame: a rounded ridge, brighter towards the top.
  auto gilt = [&](double, double y, double d) {
    const double ridge = 1 - std::abs(std::max(-d, 0.0) - 3.5) / 3.5;
    return rgb_mix(gold_dark, gold_light, clamp01(0.25 + 0.6 * ridge + 0.35 * (1 - y / kHeight)));
  };
  Canvas c(kWidth, kHeight, gold_dark);
  c.bleed(outline, gilt, 0, 0, kWidth, kHeight);
  c.fill(outline, gilt, 1.0, 0, 0, kWidth, kHeight);
  const Rgb red_top = rgb8(150, 30, 44), red_bottom = rgb8(92, 12, 28);
  c.fill([centre](double x, double y) { return sdf_rounded_box(x, y, centre, {267, 51}, 16); },
         [&](double x, double y, double) {
           const double vignette = std::pow(std::abs(x - centre.x) / 267, 4);
           return rgb_scale(rgb_mix(red_top, red_bottom, y / kHeight), 1 - 0.25 * vignette);
         },
         1.0, 0, 0, kWidth, kHeight);
  // A fine inner gold line.
  c.fill([centre](double x, double y) { return std::abs(sdf_rounded_box(x, y, centre, {259, 43}, 11)) - 0.75; },
         rgb8(226, 182, 96), 0.9, 0, 0, kWidth, kHeight);

  for (double ox : {54.0, kWidth - 54.0}) {
    const Vec at{ox, centre.y};
    c.fill([at](double x, double y) { return ornament(x, y, at, 16, 1.5); }, rgb8(255, 236, 176), 1.0, 0, 0,
           kWidth, kHeight);
  }
  const Mask text = lettering_render(urw_font_path("Z003-MediumItalic.otf"), 58, "Season\u2019s Greetings");
  paint_lettering(c, text, centre.x, centre.y + 1, rgb8(255, 246, 206), rgb8(240, 196, 100), rgb8(58, 6, 16));
  return {kWidth, kHeight, c.to_keyed_rgb8(outline)};
}

Picture banner_ribbon() {
  // The body dips a little towards its ends, like a ribbon hung from the middle.
  auto body_top = [](double x) { const double t = (x - kWidth / 2.0) / 227; return 9 + 8 * t * t; };
  constexpr double kBody = 86, kBodyLeft = 48, kBodyRight = kWidth - 48;
  auto body = [&](double x, double y) {
    const double top = body_top(x);
    return std::max({top - y, y - (top + kBody), kBodyLeft - x, x - kBodyRight});
  };
  // Tails behind the body, each with a V notch.
  const double tail_top = 34, tail_bottom = 115;
  const std::vector<Vec> left_tail = {{74, tail_top}, {2, tail_top}, {22, (tail_top + tail_bottom) / 2}, {2, tail_bottom}, {74, tail_bottom}};
  std::vector<Vec> right_tail;
  for (const Vec& p : left_tail) right_tail.push_back({kWidth - p.x, p.y});
  auto tails = [&](double x, double y) { return std::min(sdf_polygon(x, y, left_tail), sdf_polygon(x, y, right_tail)); };
  auto outline = [&](double x, double y) { return std::min(body(x, y), tails(x, y)); };

  const Rgb green_top = rgb8(34, 128, 74), green_bottom = rgb8(16, 84, 46);
  const Rgb tail_light = rgb8(22, 98, 56), tail_dark = rgb8(12, 62, 34);
  const Rgb gold = rgb8(240, 198, 96);
  auto tail_colour = [&](double, double y, double) {
    return rgb_mix(tail_light, tail_dark, clamp01((y - tail_top) / (tail_bottom - tail_top)));
  };
  auto body_colour = [&](double x, double y, double) {
    return rgb_mix(green_top, green_bottom, clamp01((y - body_top(x)) / kBody));
  };
  Canvas c(kWidth, kHeight, tail_dark);
  c.bleed(tails, tail_colour, 0, 0, kWidth, kHeight);
  c.bleed(body, body_colour, 0, 0, kWidth, kHeight);
  c.fill(tails, tail_colour, 1.0, 0, 0, kWidth, kHeight);
  // The folds where the tails turn under the body.
  const double bottom_end = body_top(kBodyLeft) + kBody;
  for (int side = 0; side < 2; ++side) {
    const double sx = side ? kWidth - kBodyLeft : kBodyLeft, inner = side ? kWidth - 74.0 : 74.0;
    const std::vector<Vec> fold = {{sx, bottom_end - 1}, {inner, bottom_end - 1}, {inner, tail_bottom}};
    c.fill([&](double x, double y) { return sdf_polygon(x, y, fold); }, rgb8(6, 40, 22), 1.0, 0, 0, kWidth, kHeight);
  }
  c.fill(body, body_colour, 1.0, 0, 0, kWidth, kHeight);
  // Gold piping along both edges of the body.
  c.fill([&](double x, double y) {
           const double top = body_top(x);
           return std::max(std::min(std::abs(y - (top + 6)), std::abs(y - (top + kBody - 6))) - 1.3,
                           std::max(kBodyLeft + 4 - x, x - (kBodyRight - 4)));
         },
         gold, 1.0, 0, 0, kWidth, kHeight);

  for (double sx : {94.0, kWidth - 94.0}) {
    const Vec at{sx, 58};
    c.fill([at](double x, double y) { return star5(x, y, at, 13); },
           [at](double, double y, double) { return rgb_mix(rgb8(255, 238, 170), rgb8(232, 170, 60), (y - at.y + 13) / 26); },
           1.0, 0, 0, kWidth, kHeight);
  }
  const Mask line1 = lettering_render(urw_font_path("C059-BdIta.otf"), 37, "Merry Christmas");
  const Mask line2 = lettering_render(urw_font_path("C059-BdIta.otf"), 23, "& Happy New Year");
  const Rgb shadow = rgb8(4, 36, 18);
  paint_lettering(c, line1, kWidth / 2.0, 39, rgb8(255, 255, 250), rgb8(226, 240, 255), shadow);
  paint_lettering(c, line2, kWidth / 2.0, 76, rgb8(255, 232, 150), rgb8(240, 190, 84), shadow);
  return {kWidth, kHeight, c.to_keyed_rgb8(outline)};
}

}  // namespace

Picture banner_paint(char set) { return set == 'a' ? banner_plaque() : banner_ribbon(); }

}  // namespace paint
