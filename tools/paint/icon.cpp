// The window icon, 32 x 32 on exact black: a snowy little fir with a gold star and baubles.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "canvas.h"
#include "pictures.h"

namespace paint {
namespace {

constexpr int kSize = 32;
constexpr double kMid = kSize / 2.0;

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

}  // namespace

Picture icon_paint() {
  auto tree = [](double x, double y) {
    return std::min({sdf_polygon(x, y, tier(0)), sdf_polygon(x, y, tier(1)), sdf_polygon(x, y, tier(2))});
  };
  auto outline = [&](double x, double y) { return std::min({tree(x, y), star(x, y), trunk(x, y)}); };

  const Rgb dark = rgb8(20, 96, 52), lit = rgb8(44, 150, 80), snow = rgb8(240, 246, 255);
  const Rgb bark = rgb8(120, 76, 44);
  auto star_colour = [](double, double y, double) { return rgb_mix(rgb8(255, 242, 160), rgb8(246, 180, 40), (y - 1) / 8); };
  Canvas c(kSize, kSize, dark);
  c.bleed(trunk, bark, 0, 0, kSize, kSize);
  c.bleed(tree, [&](double x, double, double) { return x > kMid ? lit : dark; }, 0, 0, kSize, kSize);
  c.bleed(star, star_colour, 0, 0, kSize, kSize);
  c.fill(trunk, bark, 1.0, 0, 0, kSize, kSize);
  for (int i = 0; i < 3; ++i) {
    const auto t = tier(i);
    c.fill([&](double x, double y) { return sdf_polygon(x, y, t); },
           [&](double x, double, double) { return x > kMid ? lit : dark; }, 1.0, 0, 0, kSize, kSize);
    // Snow on the hem of each tier.
    c.fill([&](double x, double y) { return std::max(sdf_polygon(x, y, t), t[0].y + (t[1].y - t[0].y) * 0.72 - y); },
           snow, 1.0, 0, 0, kSize, kSize);
  }
  const Vec baubles[] = {{kMid - 2, 10.2}, {kMid + 3.5, 15.8}, {kMid - 4.5, 21.6}, {kMid + 5.5, 22.6}};
  const Rgb bauble_colours[] = {rgb8(230, 40, 48), rgb8(255, 206, 64), rgb8(255, 206, 64), rgb8(230, 40, 48)};
  for (int i = 0; i < 4; ++i)
    c.fill([&](double x, double y) { return sdf_circle(x, y, baubles[i], 1.5); }, bauble_colours[i], 1.0, 0, 0, kSize, kSize);
  c.fill(star, star_colour, 1.0, 0, 0, kSize, kSize);
  return {kSize, kSize, c.to_keyed_rgb8(outline)};
}

}  // namespace paint
