#pragma once
// The recording the simulated monitors play when no real one is given: made here, the same bytes
// on every run, with what a CTG of labour holds: a baseline that wanders slowly with beat-to-beat
// variability, accelerations, contractions every few minutes with early and late decelerations, a
// second heart rate, and gaps where a transducer lost its signal. The tests that must always run
// play it; the checks on real recordings read them from outside the project (RealCtg.h).
#include "tests/support/RealCtg.h"

namespace monitorsim {

// One hour at one value per second.
inline constexpr int kSyntheticSeconds = 3600;

[[nodiscard]] testsupport::RealCtg SyntheticCtg(int nSeconds = kSyntheticSeconds);

}  // namespace monitorsim
