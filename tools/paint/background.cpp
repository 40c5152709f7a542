// The background: sky gradient with moon glow, stars, the moon, three bands of snowy hills, pines
// and a cottage with lit windows. Shapes are soft-edged and broad because the picture is stored
// as a ~17 KB JPEG 2000 codestream, which blurs anything finer than a few pixels.
#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "pictures.h"

namespace paint {
namespace {

// Paints an 800 by 600 winter night scene from back to front on one Canvas and returns its pixels
// as 8-bit RGB. The sky comes first, then stars, clouds and moon, then three hill bands; trees and
// the cottage go in right after the band they stand on, so the next band can cover what hangs
// below its crest. The hill curves are shared: they shape the bands, set the feet of trees and
// cottage, and decide where stars and sparkles may fall. Random positions come from fixed seeds,
// so changing the number or order of draws moves the later ones.
constexpr int kWidth = 800, kHeight = 600;
constexpr Vec kMoon{622, 112};
constexpr double kMoonRadius = 34;

// Returns the y of the crest, and since y grows downwards a smaller value is a higher hill. The
// three sines add up to at most 29, so this curve stays between 343 and 401.
double far_hills(double x) {
  return 372 + 16 * std::sin(x * 0.0105 + 1.1) + 9 * std::sin(x * 0.027 + 2.3) + 4 * std::sin(x * 0.061 + 0.4);
}
double mid_hills(double x) {
  return 430 + 20 * std::sin(x * 0.0072 + 0.2) + 9 * std::sin(x * 0.019 + 1.7) + 3 * std::sin(x * 0.05 + 2.0);
}
double near_ground(double x) { return 500 + 16 * std::sin(x * 0.0058 + 2.3) + 7 * std::sin(x * 0.016 + 0.3); }

void paint_sky(Canvas& c) {
  const Rgb top = rgb8(5, 8, 28), middle = rgb8(18, 30, 70), horizon = rgb8(62, 76, 128);
  for (int y = 0; y < kHeight; ++y) {
    // t passes 1 at row 400 and smoothstep clamps there, so lower rows keep the plain horizon
    // colour. The two halves meet at t = 0.55, row 220, where both give the middle colour and
    // leave no seam.
    const double t = y / 400.0;
    const Rgb base = t < 0.55 ? rgb_mix(top, middle, smoothstep(0, 0.55, t))
                              : rgb_mix(middle, horizon, smoothstep(0.55, 1.0, t));
    for (int x = 0; x < kWidth; ++x) {
      const double d = std::hypot(x + 0.5 - kMoon.x, y + 0.5 - kMoon.y);
      // A tight halo plus a wide, faint one. The sum is 0.73 at the moon's centre and about 0.34
      // at 70 pixels from it.
      const double glow = 0.55 * std::exp(-d / 70) + 0.18 * std::exp(-d / 230);
      // Canvas::at does no bounds check, so the canvas must be at least kWidth by kHeight.
      c.at(x, y) = rgb_add(base, rgb_scale(rgb8(70, 82, 110), glow));
    }
  }
}

void paint_star(Canvas& c, Vec p, double sigma, double brightness, Rgb colour, bool glint) {
  // Three sigma is where the Gaussian has dropped to about 1 percent; the spikes need nine pixels
  // more. With sigma 1.25 and a glint, 3.75 + 9 rounds up to 13. The box may hang over the
  // picture's edge, because Canvas::blend drops pixels outside.
  const int r = static_cast<int>(std::ceil(sigma * 3 + (glint ? 9 : 0)));
  for (int y = static_cast<int>(p.y) - r; y <= static_cast<int>(p.y) + r; ++y)
    for (int x = static_cast<int>(p.x) - r; x <= static_cast<int>(p.x) + r; ++x) {
      const double dx = x + 0.5 - p.x, dy = y + 0.5 - p.y;
      double a = brightness * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
      if (glint) {
        // Four soft spikes, fading over about eight pixels.
        const double along_x = std::exp(-dy * dy / 0.8) * std::exp(-std::abs(dx) / 3.2);
        const double along_y = std::exp(-dx * dx / 0.8) * std::exp(-std::abs(dy) / 3.2);
        // The larger spike is taken, not the sum, so the crossing point is not counted twice. The
        // total can still reach 1.55 at the centre for brightness 1, which Canvas::blend caps at
        // 1.
        a += 0.55 * brightness * std::max(along_x, along_y);
      }
      c.blend(x, y, colour, a);
    }
}

void paint_stars(Canvas& c) {
  Random random(0x5EA5011);
  const Rgb tints[] = {rgb8(255, 255, 255), rgb8(210, 225, 255), rgb8(255, 240, 205)};
  int placed = 0;
  // Only accepted stars count towards the 150. Rejected candidates have still used up random
  // draws, so changing a test below reshuffles the stars after it.
  while (placed < 150) {
    // Values inside braces are evaluated left to right, so x is drawn before y. As plain function
    // arguments their order would be unspecified and the star field could differ between
    // compilers.
    const Vec p{random.uniform(4, kWidth - 4), random.uniform(4, 360)};
    const double sigma = random.uniform(0.55, 1.05), brightness = random.uniform(0.45, 0.95);
    const int tint = static_cast<int>(random.next() % 3);
    // Fewer stars low in the sky and none in the moon's glare or below the far hills.
    if (p.y > far_hills(p.x) - 12 || random.uniform(0, 1) < p.y / 420) continue;
    // The limit of 75 pixels is measured from the moon's centre, which leaves a clear ring about
    // 41 pixels wide around the disc.
    if (std::hypot(p.x - kMoon.x, p.y - kMoon.y) < 75) continue;
    paint_star(c, p, sigma, brightness, tints[tint], false);
    ++placed;
  }
  // These stars are placed by hand and skip the tests above, so a new one must be kept clear of
  // the moon and the hills by whoever adds it.
  const Vec bright[] = {{96, 62}, {232, 138}, {388, 44}, {470, 176}, {740, 228}, {158, 250}, {318, 226}};
  for (const Vec& p : bright) paint_star(c, p, 1.25, 1.0, rgb8(245, 248, 255), true);
}

void paint_moon(Canvas& c) {
  // The box needs a small margin for the soft edge, and its far side is exclusive: x runs from 586
  // up to but not including 659.
  const int x0 = static_cast<int>(kMoon.x - kMoonRadius - 2), x1 = static_cast<int>(kMoon.x + kMoonRadius + 3);
  const int y0 = static_cast<int>(kMoon.y - kMoonRadius - 2), y1 = static_cast<int>(kMoon.y + kMoonRadius + 3);
  c.fill([](double x, double y) { return sdf_circle(x, y, kMoon, kMoonRadius); },
         [](double x, double y, double) {
           // r goes from 0 at the centre to about 1 at the rim. Squaring it keeps the middle
           // evenly bright and puts most of the darkening near the edge.
           const double r = std::hypot(x - kMoon.x, y - kMoon.y) / kMoonRadius;
           return rgb_mix(rgb8(255, 251, 232), rgb8(232, 228, 206), r * r);
         },
         1.0, x0, y0, x1, y1);
  struct Crater {
    Vec at;
    double radius;
  };
  // Positions are offsets from the moon's centre. Nothing clips a crater to the disc, so its
  // distance from the centre plus its radius must stay below 34; the outermost here reaches about
  // 23.7.
  const Crater craters[] = {{{-10, -8}, 9}, {{9, 7}, 7}, {{-4, 15}, 5}, {{13, -13}, 4.5}, {{-18, 8}, 4}};
  for (const Crater& k : craters) {
    const Vec p{kMoon.x + k.at.x, kMoon.y + k.at.y};
    c.fill([p, k](double x, double y) { return sdf_circle(x, y, p, k.radius); }, rgb8(214, 209, 190), 0.32,
           x0, y0, x1, y1);
  }
}

void paint_clouds(Canvas& c) {
  // Two thin wisps drifting past the moon, lit from above.
  struct Wisp {
    // x0 and x1 are nominal ends: the fade starts 40 pixels outside them and is complete 60 pixels
    // inside.
    double y, x0, x1, thickness, opacity;
  };
  const Wisp wisps[] = {{150, 470, 790, 7, 0.30}, {176, 520, 740, 5, 0.22}, {92, 380, 560, 4, 0.14}};
  for (const Wisp& w : wisps)
    for (int y = static_cast<int>(w.y - 4 * w.thickness); y < w.y + 4 * w.thickness; ++y)
      for (int x = static_cast<int>(w.x0) - 40; x < w.x1 + 40; ++x) {
        // Using w.y as the phase gives the wisps different waves.
        const double centre = w.y + 3 * std::sin(x * 0.02 + w.y);
        // One ramp rises and the other falls, and their product fades both ends. The wisp from 380
        // to 560 rises over 340 to 440, is full until 500 and is gone at 600.
        const double along = smoothstep(w.x0 - 40, w.x0 + 60, x) * (1 - smoothstep(w.x1 - 60, w.x1 + 40, x));
        const double dy = (y + 0.5 - centre) / w.thickness;
        const double a = w.opacity * along * std::exp(-dy * dy);
        const double lit = std::exp(-std::hypot(x - kMoon.x, y - kMoon.y) / 160);
        c.blend(x, y, rgb_mix(rgb8(96, 108, 150), rgb8(220, 222, 235), lit), a);
      }
}

// A band of snow from the curve top(x) down to the bottom of the picture, lit from the moon's side.
template <class Top>
void paint_hill(Canvas& c, Top top, Rgb crest, Rgb base, double depth) {
  for (int x = 0; x < kWidth; ++x) {
    // The curve is sampled at the pixel centre, matching the half-pixel offsets used for coverage.
    const double cx = x + 0.5, h = top(cx);
    const double slope = top(cx + 1) - top(cx - 1);
    // Slopes facing the moon (up and to the right) catch more light.
    const double light = std::clamp(0.5 - slope * 0.35, 0.0, 1.0);
    // Starting one row above the crest leaves room for the partly covered edge pixel, and the max
    // keeps the row valid if a curve rises above the picture.
    for (int y = std::max(0, static_cast<int>(h) - 1); y < kHeight; ++y) {
      // This works out as y + 1 - h, clamped. For a crest at 400.3, row 399 gets 0, row 400 gets
      // 0.7 and row 401 gets 1.
      const double cy = y + 0.5, coverage = clamp01(cy - h + 0.5);
      const double below = clamp01((cy - h) / depth);
      Rgb col = rgb_mix(crest, base, smoothstep(0, 1, below));
      // The light brightens the snow by at most 12 percent and fades out as below nears 1, so deep
      // snow looks the same whatever the slope.
      col = rgb_mix(col, rgb_scale(col, 1.12), light * (1 - below));
      c.blend(x, y, col, coverage);
    }
  }
}

// x is the trunk's centre, base the y of its foot and height the distance up to the tip, in
// pixels.
struct Tree {
  double x, base, height;
};

// haze pulls the colours towards a dull blue: 0 keeps them natural, and higher values make the
// tree look farther away.
void paint_pine(Canvas& c, const Tree& t, double haze) {
  const Rgb dark = rgb_mix(rgb8(14, 40, 46), rgb8(70, 86, 128), haze);
  const Rgb lit = rgb_mix(rgb8(30, 70, 72), rgb8(86, 104, 146), haze);
  const Rgb snow = rgb_mix(rgb8(226, 234, 250), rgb8(150, 166, 205), haze * 0.8);
  const Rgb bark = rgb_mix(rgb8(56, 40, 34), rgb8(70, 86, 128), haze);
  // w is half the width of the lowest tier, so a tree 100 pixels tall is 72 wide.
  const double h = t.height, w = h * 0.36;
  const int x0 = static_cast<int>(t.x - w - 3), x1 = static_cast<int>(t.x + w + 4);
  const int y0 = static_cast<int>(t.base - h - 3), y1 = static_cast<int>(t.base + 3);
  c.fill([&](double x, double y) { return sdf_rounded_box(x, y, {t.x, t.base - h * 0.06}, {h * 0.035, h * 0.07}, 0.5); },
         bark, 1.0, x0, y0, x1, y1);
  constexpr int tiers = 4;
  // Tiers are painted from the top down, so each lower one covers part of the skirt and snow of
  // the tier above. For a height of 100, the first spans 100 to 61 pixels above the base and the
  // last 40 to 10.
  for (int i = 0; i < tiers; ++i) {
    // Tiers overlap; the lowest is widest.
    const double top = t.base - h + i * h * 0.2, bottom = t.base - h * 0.1 - (tiers - 1 - i) * h * 0.17;
    const double half = w * (0.45 + 0.55 * (i + 1) / tiers);
    // The underside is scalloped: it rises halfway out on both sides and dips slightly at the
    // trunk.
    const std::vector<Vec> tier = {{t.x, top},
                                   {t.x + half, bottom},
                                   {t.x + half * 0.5, bottom - h * 0.035},
                                   {t.x, bottom + h * 0.01},
                                   {t.x - half * 0.5, bottom - h * 0.035},
                                   {t.x - half, bottom}};
    c.fill([&](double x, double y) { return sdf_polygon(x, y, tier); },
           [&](double x, double, double) { return x > t.x ? lit : dark; }, 1.0, x0, y0, x1, y1);
    // Snow lying along the branch ends of the tier.
    const double band = std::max(1.6, h * 0.045);
    c.fill(
        [&](double x, double y) {
          const double edge = sdf_polygon(x, y, tier);
          // Traces the scalloped underside: dip equals bottom at the trunk and at the branch ends,
          // and is 0.035 h higher halfway between.
          const double dip = bottom - h * 0.035 * (1 - std::abs(std::abs(x - t.x) / half - 0.5) * 2);
          // Taking the max intersects two shapes, so the snow strip, from one band above dip to
          // 0.4 band below it, never spills outside the tier.
          return std::max(edge, std::abs(y - (dip - band * 0.3)) - band * 0.7);
        },
        [&](double x, double, double) { return x > t.x ? snow : rgb_mix(snow, dark, 0.25); }, 1.0, x0, y0, x1, y1);
  }
  // A cap of snow on the tip.
  c.fill([&](double x, double y) {
           // A triangle cut off flat by the second term, which leaves snow on the top 14 percent
           // of the tree.
           return std::max(sdf_polygon(x, y, {{t.x, t.base - h}, {t.x + w * 0.3, t.base - h * 0.78},
                                              {t.x - w * 0.3, t.base - h * 0.78}}),
                           y - (t.base - h * 0.86));
         },
         snow, 1.0, x0, y0, x1, y1);
}

// x is the middle of the house and base the y where its walls meet the ground. The parts are
// painted in overlapping order, so moving a step changes what hides what.
void paint_cottage(Canvas& c, double x, double base) {
  const double w = 74, wall = 40;
  const Rgb wood = rgb8(86, 62, 58), wood_lit = rgb8(104, 78, 70), snow = rgb8(230, 236, 250);
  const Rgb warm = rgb8(255, 204, 112);
  const int x0 = static_cast<int>(x - 90), x1 = static_cast<int>(x + 130);
  const int y0 = static_cast<int>(base - 140), y1 = static_cast<int>(base + 40);

  // Warm light spilling onto the snow in front.
  for (int py = y0; py < y1 + 20; ++py)
    for (int px = x0 - 20; px < x1; ++px) {
      const double dx = (px + 0.5 - x) / 80, dy = (py + 0.5 - base - 6) / 14;
      c.blend(px, py, warm, 0.22 * std::exp(-(dx * dx + dy * dy)));
    }

  const double left = x - w / 2, right = x + w / 2, eave = base - wall;
  // The chimney comes before the roof so that the roof covers its lower part.
  c.fill([&](double px, double py) { return sdf_rounded_box(px, py, {x + 20, eave - 20}, {5, 13}, 1); },
         rgb8(92, 66, 60), 1.0, x0, y0, x1, y1);
  c.fill([&](double px, double py) { return sdf_rounded_box(px, py, {x + 20, eave - 34}, {7, 3}, 2.5); }, snow, 1.0,
         x0, y0, x1, y1);
  c.fill([&](double px, double py) { return sdf_rounded_box(px, py, {x, base - wall / 2}, {w / 2, wall / 2}, 1); },
         [&](double px, double, double) { return px > x + w * 0.2 ? wood_lit : wood; }, 1.0, x0, y0, x1, y1);
  // The roof: a thick snowy gable with a little overhang.
  const std::vector<Vec> roof = {{left - 9, eave + 3}, {x, eave - 34}, {right + 9, eave + 3}, {right + 9, eave + 9},
                                 {x, eave - 26}, {left - 9, eave + 9}};
  // Subtracting 1.5 from the distance grows the roof by that many pixels and rounds its corners.
  c.fill([&](double px, double py) { return sdf_polygon(px, py, roof) - 1.5; },
         [&](double px, double py, double) {
           return rgb_mix(snow, rgb8(178, 190, 222), clamp01((py - (eave - 34)) / 50) * (px < x ? 0.9 : 0.3));
         },
         1.0, x0, y0, x1, y1);
  c.fill([&](double px, double py) { return sdf_polygon(px, py, {{x - 32, eave + 4}, {x, eave - 24}, {x + 32, eave + 4}}); },
         [&](double px, double, double) { return px > x ? wood_lit : wood; }, 1.0, x0, y0, x1, y1);
  // Lit windows with a soft glow, and a dark door.
  const Vec windows[] = {{x - 20, base - 20}, {x + 18, base - 20}, {x, eave - 6}};
  // The glows are blended before the panes are painted, so they tint the wood but not the glass.
  for (const Vec& wpos : windows)
    for (int py = static_cast<int>(wpos.y) - 30; py < wpos.y + 30; ++py)
      for (int px = static_cast<int>(wpos.x) - 30; px < wpos.x + 30; ++px) {
        const double d = std::hypot(px + 0.5 - wpos.x, py + 0.5 - wpos.y);
        c.blend(px, py, warm, 0.35 * std::exp(-d / 11));
      }
  for (int i = 0; i < 2; ++i) {
    const Vec wpos = windows[i];
    c.fill([&](double px, double py) { return sdf_rounded_box(px, py, wpos, {8, 7}, 1); }, rgb8(255, 222, 150), 1.0,
           x0, y0, x1, y1);
    // The min joins a vertical and a horizontal bar, each 1.6 pixels wide. The bars have no ends
    // of their own; the pixel box passed below is what stops them at the pane.
    c.fill([&](double px, double py) {
             return std::min(std::abs(px - wpos.x) - 0.8, std::abs(py - wpos.y) - 0.8);
           },
           [&](double, double, double) { return rgb8(120, 78, 52); }, 1.0, static_cast<int>(wpos.x) - 8,
           static_cast<int>(wpos.y) - 7, static_cast<int>(wpos.x) + 8, static_cast<int>(wpos.y) + 7);
  }
  c.fill([&](double px, double py) { return sdf_circle(px, py, windows[2], 5); }, rgb8(255, 222, 150), 1.0, x0, y0,
         x1, y1);
  // Snow drifted against the walls, in the colour of the snow just below, lighter at the top.
  const double reach = w / 2 + 16;
  // The drift is a parabola 6 pixels high at the middle and flat from 53 pixels out, with a small
  // ripple added.
  auto drift_top = [&](double px) {
    const double t = (px - x) / reach;
    return base - 6 * std::max(0.0, 1 - t * t) - 1.2 * std::sin(px * 0.3);
  };
  const int ground_row = static_cast<int>(base + 14);
  std::vector<Rgb> ground(static_cast<std::size_t>(x1 - x0));
  // The row is copied before the drift is painted, so the drift can fade into the snow beneath
  // without a visible line. The reads are unchecked, so the row and the columns x0 to x1 must lie
  // on the canvas.
  for (int px = x0; px < x1; ++px) ground[px - x0] = c.at(px, ground_row);
  c.fill([&](double px, double py) { return std::max(drift_top(px) - py, py - ground_row); },
         [&](double px, double py, double) {
           const Rgb below = ground[std::clamp(static_cast<int>(px) - x0, 0, x1 - x0 - 1)];
           return rgb_mix(below, rgb_add(below, rgb8(30, 30, 28)), clamp01((ground_row - py) / 14));
         },
         1.0, x0, y0, x1, ground_row);
  // Smoke drifting from the chimney.
  for (int i = 0; i < 9; ++i) {
    // Each puff is 9 pixels higher, larger and fainter than the last: radius 3.5 at opacity 0.2
    // for the first, 12.3 at 0.04 for the ninth. The last reaches about 166 pixels above base,
    // which is why the box is raised by 40.
    const Vec p{x + 21 + i * 4.5 + 3 * std::sin(i * 1.3), eave - 42 - i * 9.0};
    const double radius = 3.5 + i * 1.1;
    c.fill([&](double px, double py) { return sdf_circle(px, py, p, radius); }, rgb8(160, 170, 200),
           0.2 * (1 - i / 10.0), x0, y0 - 40, x1 + 60, y1);
  }
}

void paint_sparkles(Canvas& c) {
  Random random(0x5B0A);
  // Seventy is the number of tries, not of sparkles: points above the middle hills are skipped,
  // and a skipped point draws no brightness.
  for (int i = 0; i < 70; ++i) {
    const double x = random.uniform(0, kWidth), y = random.uniform(0, kHeight);
    if (y < mid_hills(x) + 6) continue;
    paint_star(c, {x, y}, 0.6, random.uniform(0.4, 0.8), rgb8(255, 255, 255), false);
  }
}

}  // namespace

Picture background_paint() {
  Canvas c(kWidth, kHeight);
  paint_sky(c);
  paint_stars(c);
  paint_clouds(c);
  // The moon follows the clouds because its opaque disc must cover the wisp that crosses its lower
  // edge.
  paint_moon(c);

  paint_hill(c, far_hills, rgb8(104, 118, 164), rgb8(70, 84, 130), 40);
  const Tree far_trees[] = {{430, 0, 26}, {446, 0, 20}, {462, 0, 30}, {548, 0, 22}, {700, 0, 24}, {716, 0, 18},
                            {60, 0, 22}, {78, 0, 28}};
  // The loop takes a copy because the table is const and its base of 0 is only filled in here,
  // from the hill curve. The added 3 pixels plant the foot slightly below the crest.
  for (Tree t : far_trees) {
    t.base = far_hills(t.x) + 3;
    paint_pine(c, t, 0.6);
  }

  paint_hill(c, mid_hills, rgb8(168, 182, 220), rgb8(120, 136, 182), 60);
  paint_cottage(c, 236, mid_hills(236) + 8);
  const Tree mid_trees[] = {{150, 0, 62}, {178, 0, 46}, {318, 0, 54}, {344, 0, 40}, {548, 0, 70}, {590, 0, 52},
                            {615, 0, 40}, {770, 0, 58}};
  for (Tree t : mid_trees) {
    t.base = mid_hills(t.x) + 5;
    paint_pine(c, t, 0.2);
  }

  paint_hill(c, near_ground, rgb8(200, 212, 238), rgb8(142, 158, 204), 90);
  const Tree near_trees[] = {{32, 0, 150}, {688, 0, 118}, {738, 0, 176}};
  for (Tree t : near_trees) {
    t.base = near_ground(t.x) + 10;
    paint_pine(c, t, 0.0);
  }
  // Sparkles go last, so they can also land on trees and the cottage.
  paint_sparkles(c);

  return {kWidth, kHeight, c.to_rgb8()};
}

}  // namespace paint
