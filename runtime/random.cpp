// The generator is PCG32 (XSH RR output over a 64-bit linear congruential state): small, fast
// and uniform over all 32-bit words. The seed runs through SplitMix64 first, so that seeds that
// differ in a few low bits (close ticks) still start far apart. Unseeded, it takes its seed from
// the clock, or from SNOWCARD_SEED=<n> where that is set, so that two runs draw the same snow.
#include "runtime/random.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace {

constexpr std::uint64_t pcg_multiplier = 6364136223846793005ULL;
constexpr std::uint64_t pcg_increment = 1442695040888963407ULL;

struct Generator {
  std::uint64_t state = 0;
  bool seeded = false;
  std::function<std::uint32_t()> source;
};
Generator generator;

std::uint64_t splitmix64(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint32_t next_word() {
  if (generator.source) return generator.source();
  if (!generator.seeded) {
    if (const char* chosen = std::getenv("SNOWCARD_SEED")) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(chosen, &end, 10);
      if (end != chosen && *end == '\0') random_seed(n);
    }
  }
  if (!generator.seeded) {
    const auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    const std::uint64_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
    random_seed(static_cast<std::uint64_t>(tick) ^ thread);
  }
  const std::uint64_t old = generator.state;
  generator.state = old * pcg_multiplier + pcg_increment;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rot = static_cast<std::uint32_t>(old >> 59);
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

}  // namespace

int random_int(int n) {
  if (n < 0) return 0;
  const std::uint64_t range = static_cast<std::uint64_t>(n) + 1;
  return static_cast<int>((static_cast<std::uint64_t>(next_word()) * range) >> 32);
}

void random_seed(std::uint64_t seed) {
  generator.state = splitmix64(seed);
  generator.seeded = true;
}

void random_replace(std::function<std::uint32_t()> source) { generator.source = std::move(source); }
