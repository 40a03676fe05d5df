#pragma once
// The uniform random numbers of demo mode, in [0, 1). Seeded once at start-up; a test installs its
// own source to get the same demo seconds every run.
#include <cstdint>
#include <functional>

namespace bed {

using RandomSource = std::function<double()>;

// Seeds the built-in generator (the start-up does this once).
void SeedDemoRandom(uint32_t nSeed);
// Replaces the generator; an empty source goes back to the built-in one.
void SetDemoRandom(RandomSource source);
// One draw.
[[nodiscard]] double DemoRnd();

}  // namespace bed
