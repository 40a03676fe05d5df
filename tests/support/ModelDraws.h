#pragma once
// What the bed model's road (test_device_seconds.cpp) draws for a run: a monitor's jitter and a
// loaded viewer's stands. The road tier replays such a run on the real programs from the same draws.
#include <cstdint>

namespace testsupport {

// Row k's jitter within ±nMs, drawn from nSeed (the same in every run of that seed).
inline int64_t ModelJitter(unsigned nSeed, int64_t k, int nMs) {
    if (nMs <= 0) return 0;
    unsigned r = nSeed * 7919U + 1U;
    for (int64_t n = 0; n <= k; ++n) r = r * 1103515245U + 12345U;
    return static_cast<int64_t>((r >> 8U) % static_cast<unsigned>(2 * nMs + 1)) - nMs;
}

// How long a loaded viewer's loop stands from right after row n is sent: 500-1500 ms.
inline int ModelStallMs(int n) {
    return 500 + (n * 337) % 1001;
}

}  // namespace testsupport
