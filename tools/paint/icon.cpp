// The window icon, 32 x 32 on exact black: a snowy little fir with a gold star and baubles. The same
// design is drawn in a 32-unit square at any size, so the desktop can get a sharp larger rendering
// with real transparency next to the keyed 32 x 32 picture the card embeds.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas.h"
#include "pictures.h"

namespace paint {
namespace {

constexpr int kUnits = 32;
constexpr double kMid = kUnits / 2.0;

std::vector<Vec> tier(int i) {
  // Three tiers, widest at the bottom; each is a triangle with a slightly lifted hem.
  const double top = 5 + i * 6.0, bottom = 14 + i * 6.5, half = 6.5 + i * 3.2;
  return {{kMid, top}, {kMid + half, bottom}, {kMid, bottom - 1.2}, {kMid - half, bottom}};
}

double star(double x, double y) {
  std::vector<Vec> points;
  for (int k = 0; k < 10; ++k) {
    const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5, r = k % 2 ? 2.2 : 5.0;
    points.push_back({kMid + r * std::cos(a), 5.2 + r * std::sin(a)});
  }
  return sdf_polygon(x, y, points);
}

double trunk(double x, double y) { return sdf_rounded_box(x, y, {kMid, 28.5}, {2.2, 2.5}, 0.5); }

double tree(double x, double y) {
  return std::min({sdf_polygon(x, y, tier(0)), sdf_polygon(x, y, tier(1)), sdf_polygon(x, y, tier(2))});
}

double outline(double x, double y) { return std::min({tree(x, y), star(x, y), trunk(x, y)}); }

// The icon painted on a size x size canvas: design units times `scale` are pixels, and every shape's
// distance is given in pixels so that the edges keep their one-pixel anti-aliasing at any size.
Canvas icon_canvas(int size) {
  const double s = size / static_cast<double>(kUnits);
  auto px = [s](auto sdf) { return [s, sdf](double x, double y) { return sdf(x / s, y / s) * s; }; };
  auto half_lit = [s](Rgb dark, Rgb lit) {
    return [s, dark, lit](double x, double, double) { return x / s > kMid ? lit : dark; };
  };

  const Rgb dark = rgb8(20, 96, 52), lit = rgb8(44, 150, 80), snow = rgb8(240, 246, 255);
  const Rgb bark = rgb8(120, 76, 44);
  auto star_colour = [s](double, double y, double) {
    return rgb_mix(rgb8(255, 242, 160), rgb8(246, 180, 40), (y / s - 1) / 8);
  };
  Canvas c(size, size, dark);
  c.bleed(px(trunk), bark, 0, 0, size, size);
  c.bleed(px(tree), half_lit(dark, lit), 0, 0, size, size);
  c.bleed(px(star), star_colour, 0, 0, size, size);
  c.fill(px(trunk), bark, 1.0, 0, 0, size, size);
  for (int i = 0; i < 3; ++i) {
    const auto t = tier(i);
    c.fill(px([&](double x, double y) { return sdf_polygon(x, y, t); }), half_lit(dark, lit), 1.0, 0, 0, size, size);
    // Snow on the hem of each tier.
    c.fill(px([&](double x, double y) {
             return std::max(sdf_polygon(x, y, t), t[0].y + (t[1].y - t[0].y) * 0.72 - y);
           }),
           snow, 1.0, 0, 0, size, size);
  }
  const Vec baubles[] = {{kMid - 2, 10.2}, {kMid + 3.5, 15.8}, {kMid - 4.5, 21.6}, {kMid + 5.5, 22.6}};
  const Rgb bauble_colours[] = {rgb8(230, 40, 48), rgb8(255, 206, 64), rgb8(255, 206, 64), rgb8(230, 40, 48)};
  for (int i = 0; i < 4; ++i)
    c.fill(px([&](double x, double y) { return sdf_circle(x, y, baubles[i], 1.5); }), bauble_colours[i], 1.0, 0, 0,
           size, size);
  c.fill(px(star), star_colour, 1.0, 0, 0, size, size);
  return c;
}

}  // namespace

Picture icon_paint() { return {kUnits, kUnits, icon_canvas(kUnits).to_keyed_rgb8(outline)}; }

RgbaPicture icon_paint_rgba(int size) {
  const double s = size / static_cast<double>(kUnits);
  return {size, size, icon_canvas(size).to_rgba8([s](double x, double y) { return outline(x / s, y / s) * s; })};
}

}  // namespace paint
