#pragma once
// How an analysed peak is marked on a chart, on the screen and on paper alike: its picture (a blue
// disc with a white arrow up for an acceleration, down for a deceleration, an hourglass for a
// contraction) and which side of the curve the mark takes.
#include <QImage>
#include <cstdint>

#include "Viewer/recording/clsCTGPeak.h"

namespace chart {

// The picture's number: 120 acceleration, 121 deceleration, 122 contraction (clsCTGPeak's kinds).
[[nodiscard]] int PeakIconNumber(int32_t nStyle);
// The picture of a peak of that style, 16 x 16 pixels with a transparent corner.
[[nodiscard]] QImage PeakPicture(int32_t nStyle);
// Accelerations and contractions stand above the curve, decelerations hang below it.
[[nodiscard]] inline bool PeakMarkAbove(int32_t nStyle) {
    return nStyle == clsCTGPeak::kAcceleration || nStyle == clsCTGPeak::kContraction;
}

}  // namespace chart
