// Random numbers: one uniform 32-bit generator for the whole program, seeded once on its first
// use from the millisecond tick and the calling thread's identity, so every run differs.
#pragma once

#include <cstdint>
#include <functional>

// A whole number from 0 to n, both ends included, uniformly distributed: the upper 32 bits of
// r * (n + 1) for a uniform 32-bit word r. 0 for a negative n.
int random_int(int n);

// Test hooks; the card itself never calls them.
// Seeds the generator as its first use would, with `seed` in place of the tick and thread.
void random_seed(std::uint64_t seed);
// Takes every 32-bit word from `source` instead of the generator; an empty one restores it.
void random_replace(std::function<std::uint32_t()> source);
