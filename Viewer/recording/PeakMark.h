#pragma once
// How an analysed peak is marked on a chart, on the screen and on paper alike: its picture (a blue
// disc with a white arrow up for an acceleration, down for a deceleration, an hourglass for a
// contraction) and which side of the curve the mark takes.
#include <QImage>
#include <cstdint>

namespace chart {

// The picture's number: 120 acceleration (style 1), 121 deceleration (2), 122 contraction (4).
[[nodiscard]] int PeakIconNumber(int32_t nStyle);
// The picture of a peak of that style, 16 x 16 pixels with a transparent corner.
[[nodiscard]] QImage PeakPicture(int32_t nStyle);
// Accelerations and contractions stand above the curve, decelerations hang below it.
[[nodiscard]] inline bool PeakMarkAbove(int32_t nStyle) {
    return nStyle == 1 || nStyle == 4;
}

}  // namespace chart
