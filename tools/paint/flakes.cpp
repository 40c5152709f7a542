// Snowflake sheets: five 32 x 32 tiles each, six-fold crystals with hard edges on exact black.
// A flake is a stack of layers; each layer is one arm drawn in the half-plane v >= 0 along +u,
// repeated by the six rotations and the mirror, so every flake has the crystal's symmetry exactly.
// Strokes are at least 2.4 px wide (the card draws flakes down to a few pixels), and nothing
// reaches the outer ring of a tile, so scaled tiles never bleed into their neighbours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "canvas.h"
#include "pictures.h"

namespace paint {
namespace {

constexpr int kTile = 32, kTiles = 5;

using Arm = std::function<double(double u, double v)>;

struct Palette {
  Rgb edge, core;
};

struct Layer {
  Arm arm;
  Palette palette;
};

// Distance to the union of the arm's twelve images; (x, y) relative to the flake's centre.
double six_fold(const Arm& arm, double x, double y) {
  double best = std::numeric_limits<double>::max();
  for (int k = 0; k < 6; ++k) {
    // Arm 0 points straight up.
    const double a = std::numbers::pi / 2 + k * std::numbers::pi / 3;
    const double u = x * std::cos(a) - y * std::sin(a), v = x * std::sin(a) + y * std::cos(a);
    best = std::min(best, arm(u, std::abs(v)));
  }
  return best;
}

Vec polar(double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {radius * std::cos(a), radius * std::sin(a)};
}
Vec offset(Vec p, double radius, double degrees) {
  const Vec d = polar(radius, degrees);
  return {p.x + d.x, p.y + d.y};
}

double seg(double u, double v, Vec a, Vec b, double r) { return sdf_segment(u, v, a, b, r); }

// A regular hexagon around the origin with corners on the arms; radius is centre to corner.
double hexagon(double u, double v, double radius) {
  const double k = std::sqrt(3.0) / 2;
  double d = std::numeric_limits<double>::lowest();
  for (int i = 0; i < 6; ++i) {
    const Vec n = polar(1, 30 + 60 * i);
    d = std::max(d, u * n.x + v * n.y);
  }
  return d - radius * k;
}

void paint_flake(KeyedSheet& sheet, int tile, const std::vector<Layer>& layers) {
  const double cx = tile * kTile + kTile / 2.0, cy = kTile / 2.0;
  for (const Layer& layer : layers) {
    const Palette p = layer.palette;
    sheet.fill([&](double x, double y) { return six_fold(layer.arm, x - cx, y - cy); },
               [p](double, double, double d) { return rgb_mix(p.edge, p.core, smoothstep(0.35, 1.35, -d)); },
               tile * kTile, 0, (tile + 1) * kTile, kTile);
  }
}

// Set A: classic white dendrites, ice-blue at the edges.
std::vector<std::vector<Layer>> set_a() {
  const Palette ice{rgb8(170, 208, 255), rgb8(255, 255, 255)};
  std::vector<std::vector<Layer>> flakes;
  // Fern: a long arm with three pairs of side branches.
  flakes.push_back({{[](double u, double v) {
                       double d = seg(u, v, {0, 0}, {13.6, 0}, 1.35);
                       const double at[] = {4.8, 8.2, 11.2}, len[] = {4.6, 3.6, 2.3};
                       for (int i = 0; i < 3; ++i) d = std::min(d, seg(u, v, {at[i], 0}, offset({at[i], 0}, len[i], 60), 1.15));
                       return std::min(d, hexagon(u, v, 3.6));
                     },
                     ice}});
  // Plate tips: thick arms ending in small hexagonal plates, a hollow hub.
  flakes.push_back({{[](double u, double v) {
                       double d = seg(u, v, {0, 0}, {11, 0}, 1.5);
                       d = std::min(d, hexagon(u - 11.8, v, 2.9));
                       d = std::min(d, seg(u, v, {6, 0}, offset({6, 0}, 2.6, 60), 1.2));
                       const double hub = std::max(hexagon(u, v, 5.2), -hexagon(u, v, 2.4));
                       return std::min(d, hub);
                     },
                     ice}});
  // Sectored plate: broad blades with a white ridge.
  flakes.push_back({{[](double u, double v) {
                       const double blade = sdf_polygon(u, v, {{0.5, 0}, {7.5, 3.6}, {14.6, 0}, {7.5, -3.6}});
                       return std::min(blade, hexagon(u, v, 4.0));
                     },
                     {rgb8(176, 212, 255), rgb8(240, 248, 255)}},
                    {[](double u, double v) { return seg(u, v, {1.0, 0}, {13.5, 0}, 0.9); },
                     {rgb8(255, 255, 255), rgb8(255, 255, 255)}}});
  // Ring: six spokes tied by a hexagon ring, with forked tips.
  flakes.push_back({{[](double u, double v) {
                       double d = seg(u, v, {0, 0}, {13.6, 0}, 1.3);
                       d = std::min(d, seg(u, v, polar(7.2, 0), polar(7.2, 60), 1.15));
                       d = std::min(d, seg(u, v, {10.8, 0}, offset({10.8, 0}, 3.2, 50), 1.1));
                       return std::min(d, sdf_circle(u, v, {0, 0}, 2.6));
                     },
                     ice}});
  // Arrowheads: stubby arms with V-shaped tips and a solid hexagonal heart.
  flakes.push_back({{[](double u, double v) {
                       double d = seg(u, v, {0, 0}, {13.4, 0}, 1.45);
                       d = std::min(d, seg(u, v, {13.2, 0}, offset({13.2, 0}, 4.6, 145), 1.2));
                       d = std::min(d, seg(u, v, {7.6, 0}, offset({7.6, 0}, 3.4, 130), 1.15));
                       return std::min(d, hexagon(u, v, 4.8));
                     },
                     ice}});
  return flakes;
}

// Set B: pale-blue stellar plates and star flakes with gold hearts.
std::vector<std::vector<Layer>> set_b() {
  const Palette blue{rgb8(132, 180, 238), rgb8(206, 228, 255)};
  const Palette gold{rgb8(226, 164, 52), rgb8(255, 218, 120)};
  std::vector<std::vector<Layer>> flakes;
  // Hexagonal plate with short spikes at the corners, a gold star inside.
  flakes.push_back({{[](double u, double v) {
                       return std::min(hexagon(u, v, 10.6),
                                       sdf_polygon(u, v, {{8, -2.2}, {14.8, 0}, {8, 2.2}}));
                     },
                     blue},
                    {[](double u, double v) { return sdf_polygon(u, v, {{0, -2.3}, {6.4, 0}, {0, 2.3}}) - 0.4; }, gold}});
  // Six round petals around a gold heart.
  flakes.push_back({{[](double u, double v) {
                       return std::min(seg(u, v, {4.5, 0}, {11.2, 0}, 3.5), sdf_circle(u, v, {0, 0}, 5.6));
                     },
                     blue},
                    {[](double u, double v) { return sdf_circle(u, v, {0, 0}, 3.4); }, gold}});
  // Six sharp star points.
  flakes.push_back({{[](double u, double v) { return sdf_polygon(u, v, {{0, -4.6}, {14.8, 0}, {0, 4.6}}); }, blue},
                    {[](double u, double v) { return hexagon(u, v, 4.4); }, gold}});
  // Round plate with twelve rays, gold ring.
  flakes.push_back({{[](double u, double v) {
                       double d = sdf_circle(u, v, {0, 0}, 7.6);
                       d = std::min(d, seg(u, v, {0, 0}, {13.6, 0}, 1.35));
                       return std::min(d, seg(u, v, {0, 0}, polar(10.6, 30), 1.25));
                     },
                     blue},
                    {[](double u, double v) {
                       return std::abs(sdf_circle(u, v, {0, 0}, 4.6)) - 1.25;
                     },
                     gold}});
  // Stellar plate: a hexagon with branched arms and a gold heart.
  flakes.push_back({{[](double u, double v) {
                       double d = std::min(hexagon(u, v, 7.0), seg(u, v, {0, 0}, {13.4, 0}, 1.4));
                       return std::min(d, seg(u, v, {9.6, 0}, offset({9.6, 0}, 3.6, 60), 1.2));
                     },
                     blue},
                    {[](double u, double v) { return hexagon(u, v, 3.4); }, gold}});
  return flakes;
}

}  // namespace

Picture flakes_paint(char set) {
  KeyedSheet sheet(kTile * kTiles, kTile);
  const auto flakes = set == 'a' ? set_a() : set_b();
  for (int i = 0; i < kTiles; ++i) paint_flake(sheet, i, flakes[i]);
  return {sheet.width(), sheet.height(), sheet.to_rgb8()};
}

}  // namespace paint
