#pragma once
// What the bed model's road (test_device_seconds.cpp) and the road tier draw for a run: a monitor's
// jitter and a loaded viewer's stands. Either replays the other's runs from the same draws.
#include <cstdint>

namespace testsupport {

// Row k's jitter within ±nMs, drawn from nSeed (the same in every run of that seed).
inline int64_t ModelJitter(unsigned nSeed, int64_t k, int nMs) {
    if (nMs <= 0) return 0;
    unsigned r = nSeed * 7919U + 1U;
    for (int64_t n = 0; n <= k; ++n) r = r * 1103515245U + 12345U;
    return static_cast<int64_t>((r >> 8U) % static_cast<unsigned>(2 * nMs + 1)) - nMs;
}

// The road's own jitter of row k within ±nMs, from the row's number alone (the same in every run).
// Unlike the model's draws it wanders: a row's is often close to the one before, so a monitor that
// jitters finds its beat for many arrivals in a row.
inline int64_t RoadJitter(int64_t k, int nMs) {
    if (nMs <= 0) return 0;
    uint32_t x = static_cast<uint32_t>(k) * 2654435761U + 12345U;
    x ^= x >> 13U;
    x *= 0x5bd1e995U;
    x ^= x >> 15U;
    return static_cast<int64_t>(x % static_cast<uint32_t>(2 * nMs + 1)) - nMs;
}

// How long a loaded viewer's loop stands from right after row n is sent: 500-1500 ms.
inline int ModelStallMs(int n) {
    return 500 + (n * 337) % 1001;
}

// The road's loaded viewer whose loop stands 0.5-1.5 s every eleven rows, from right after row
// nRow is sent, so that the monitor's spread is known again before each stand.
struct Stand {
    int nRow;
    int nMs;
};
inline constexpr Stand kStandsEveryEleven[] = {{11, 600},  {22, 1400}, {33, 900},  {44, 1200}, {55, 500},
                                               {66, 1500}, {77, 800},  {88, 1100}, {99, 1300}, {110, 700}};

}  // namespace testsupport
