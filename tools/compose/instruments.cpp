// Sample synthesis in plain double math, rounded to signed 8 bits. Looped instruments are built
// so the loop holds whole cycles at a constant level: the seam is inaudible.
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace compose {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
// Amiga PAL clock / period: the playback rate of the notes the one-shot samples are made for.
constexpr double kRateC2 = 3546894.6 / 428, kRateG2 = 3546894.6 / 285;

std::vector<std::int8_t> quantize(const std::vector<double>& wave, double peak) {
  double top = 0;
  for (double v : wave) top = std::max(top, std::abs(v));
  std::vector<std::int8_t> out;
  for (double v : wave) out.push_back(static_cast<std::int8_t>(std::lround(std::clamp(v / top * peak, -127.0, 127.0))));
  if (out.size() % 2) out.push_back(0);
  return out;
}

// A periodic tone: decay_cycles of swell-and-decay, then loop_cycles at the sustain level.
Sample looped_tone(const char* name, int cycle, int decay_cycles, int loop_cycles, double attack,
                   double decay, double sustain, const std::function<double(double phase)>& shape, int volume) {
  std::vector<double> wave;
  const int n = cycle * decay_cycles;
  for (int i = 0; i < cycle * (decay_cycles + loop_cycles); ++i) {
    const double t = std::min(i, n);
    const double level = std::min(1.0, (i + 1) / attack) * (sustain + (1 - sustain) * std::exp(-t / decay));
    wave.push_back(level * shape(static_cast<double>(i % cycle) / cycle));
  }
  Sample s{name, quantize(wave, 124), volume, 1, static_cast<std::size_t>(n),
           static_cast<std::size_t>(cycle * loop_cycles)};
  return s;
}

}  // namespace

Sample instrument_lead() {
  auto shape = [](double phase) {
    double v = 0;
    for (int k = 1; k <= 9; k += 2) v += std::sin(kTau * k * phase) / k * std::exp(-(k - 1) / 5.0);
    return v;
  };
  return looped_tone("soft square", 32, 18, 2, 20, 150, 0.62, shape, 44);
}

Sample instrument_bass() {
  auto shape = [](double phase) {
    const double triangle = 1 - 4 * std::abs(phase - 0.5);
    return 0.85 * triangle + 0.25 * std::sin(kTau * 2 * phase);
  };
  return looped_tone("round bass", 64, 12, 1, 6, 260, 0.55, shape, 44);
}

Sample instrument_celesta() {
  constexpr int cycle = 16, ring = 2048, loop = cycle * 4;
  struct Partial {
    int harmonic;
    double level, decay;  // decay in samples
  };
  const Partial partials[] = {{1, 1.0, 780}, {2, 0.42, 420}, {3, 0.12, 200}, {4, 0.34, 150}, {5, 0.08, 90}};
  std::vector<double> wave;
  for (int i = 0; i < ring + loop; ++i) {
    // The loop repeats the partials frozen at their levels where the ring ends.
    const double t = std::min(i, ring);
    double v = 0;
    for (const Partial& p : partials) v += p.level * std::exp(-t / p.decay) * std::sin(kTau * p.harmonic * i / cycle);
    wave.push_back(std::min(1.0, (i + 1) / 4.0) * v);
  }
  return {"celesta", quantize(wave, 122), 40, 1, ring, loop};
}

Sample instrument_kick() {
  const int n = static_cast<int>(kRateC2 * 0.16);
  std::vector<double> wave;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i / kRateC2;
    const double f = 48 + 105 * std::exp(-t / 0.022);
    const double level = std::min(1.0, t / 0.002) * std::exp(-t / 0.055) * (1 - static_cast<double>(i) / n);
    wave.push_back(level * std::sin(phase));
    phase += kTau * f / kRateC2;
  }
  return {"soft kick", quantize(wave, 120), 32, 0, 0, 0};
}

Sample instrument_sleigh_bells() {
  const int n = static_cast<int>(kRateG2 * 0.13);
  // Little bells of slightly different sizes; their partials sit between 2.4 and 5.9 kHz.
  const double tones[] = {2430, 2890, 3370, 3910, 4480, 5130, 5870};
  const double strikes[] = {0.0, 0.019, 0.041, 0.067};
  const double strike_levels[] = {1.0, 0.7, 0.45, 0.25};
  std::vector<double> wave;
  for (int i = 0; i < n; ++i) {
    const double t = i / kRateG2;
    double v = 0;
    for (int s = 0; s < 4; ++s) {
      const double dt = t - strikes[s];
      if (dt < 0) continue;
      const double level = strike_levels[s] * std::min(1.0, dt / 0.0015) * std::exp(-dt / 0.018);
      for (int k = 0; k < 7; ++k) v += level * std::sin(kTau * tones[k] * dt + k * 1.7 + s * 0.9) / (1 + 0.15 * k);
    }
    wave.push_back(v * (1 - static_cast<double>(i) / n));
  }
  return {"sleigh bells", quantize(wave, 110), 30, 0, 0, 0};
}

}  // namespace compose
