#pragma once
// How a byte trace goes through the pixel columns of a chart, as a pure walk: for every column the
// row of its point, whether it is joined to the previous point, or a gap. The renderer draws what
// the walk reports; tests check the walk itself.
#include <cstdint>
#include <span>

#include "common/vb/Convert.h"

namespace chart {

// The no-value byte of every recorded channel.
inline constexpr uint8_t kNoValue = 255;

// Dots under a pixel distance and pixels of a dot count, to the nearest whole number.
[[nodiscard]] inline int32_t PixelToDot(double fPixPerDot, int32_t nPixel) {
    return vb::CLng(static_cast<double>(nPixel) / fPixPerDot);
}
[[nodiscard]] inline int32_t DotToPixel(double fPixPerDot, int32_t nDot) {
    return vb::CLng(fPixPerDot * nDot);
}

// A value scale of the paper: values nMin..nMax lie on rows nearest(fPixPerUnit x (nTop - v) + fTop).
struct ValueScale {
    int32_t nMin = 0;
    int32_t nMax = 0;
    int32_t nTop = 0;  // the value at row fTop
    double fTop = 0;
    double fPixPerUnit = 0;

    // The row of a value; 0 when the value lies off the scale.
    [[nodiscard]] int32_t ToY(int32_t v) const {
        if (v < nMin || v > nMax) return 0;
        return vb::CLng(fPixPerUnit * (nTop - v) + fTop);
    }
};

// What distinguishes the traces: the heart-rate traces are shifted by an offset (the second fetal
// heart rate) and are not joined across a jump between neighbouring dots, which would be a change
// of the signal source rather than the heart rate.
struct TraceRules {
    int32_t nOffset = 0;
    bool bJumpTest = false;
    int32_t nMaxJump = 32;
};

// Whether a dot's byte is a point of the trace: a value, and with the offset within nMin..nMax.
[[nodiscard]] inline bool OnTrace(int32_t raw, int32_t nMin, int32_t nMax, const TraceRules& rules) {
    const int32_t v = raw + rules.nOffset;
    return raw != kNoValue && v >= nMin && v <= nMax;
}

// Whether two neighbouring points (their bytes) are joined by the trace.
[[nodiscard]] inline bool Joins(int32_t a, int32_t b, const TraceRules& rules) {
    return !rules.bJumpTest || (a - b <= rules.nMaxJump && b - a <= rules.nMaxJump);
}

// The continuous pieces of a trace over every dot of buf, in order: onPiece(first, count) for each
// run of points that the rules join; a single point is a piece of one.
template <class OnPiece>
void TracePieces(std::span<const uint8_t> buf, int32_t nMin, int32_t nMax, const TraceRules& rules,
                 OnPiece&& onPiece) {
    const auto n = static_cast<int32_t>(buf.size());
    int32_t first = -1;
    for (int32_t i = 0; i <= n; ++i) {
        const bool bOn = i < n && OnTrace(buf[static_cast<size_t>(i)], nMin, nMax, rules);
        if (first >= 0 &&
            (!bOn || !Joins(buf[static_cast<size_t>(i) - 1], buf[static_cast<size_t>(i)], rules))) {
            onPiece(first, i - first);
            first = -1;
        }
        if (bOn && first < 0) first = i;
    }
}

// One column of a trace: a point at row y (y > 0), joined to the previous point at row nPrevY when
// bJoined; y == 0 is a gap, after which the next point starts afresh.
struct TraceColumn {
    int32_t x = 0;
    int32_t y = 0;
    int32_t nPrevY = 0;
    bool bJoined = false;
};

// Walks columns nDrawnWidth + 1 .. nLastColumn over the n dots of buf, calling onColumn for each,
// until a column's dot lies beyond the buffer. nLastY is the row of the point before the first
// column (0: none) and is left at the last row. Returns the number of columns gone through, gaps
// included.
template <class OnColumn>
int32_t WalkTrace(std::span<const uint8_t> buf, const ValueScale& scale, const TraceRules& rules,
                  double fPixPerDot, int32_t nDrawnWidth, int32_t nLastColumn, int32_t& nLastY,
                  OnColumn&& onColumn) {
    const auto n = static_cast<int64_t>(buf.size());
    int32_t k = PixelToDot(fPixPerDot, nDrawnWidth);
    int32_t nColumns = 0;
    for (int32_t x = nDrawnWidth + 1; x <= nLastColumn; ++x) {
        const int32_t d = PixelToDot(fPixPerDot, x);
        if (d < 0 || d >= n) break;
        ++nColumns;
        const int32_t raw = buf[static_cast<size_t>(d)];
        if (!OnTrace(raw, scale.nMin, scale.nMax, rules)) {
            nLastY = 0;
            onColumn(TraceColumn{x, 0, 0, false});
            continue;
        }
        const int32_t y = scale.ToY(raw + rules.nOffset);
        bool bJoined = nLastY > 0;
        if (bJoined && rules.bJumpTest) {
            // Between the last drawn dot and this one; k lies inside the buffer (an earlier column's
            // dot, or the dot of the first column of an incremental draw, which was drawn before).
            for (int32_t j = k < 0 ? 0 : k; j < d && j + 1 < n; ++j) {
                if (!Joins(buf[static_cast<size_t>(j)], buf[static_cast<size_t>(j) + 1], rules)) {
                    bJoined = false;
                    break;
                }
            }
        }
        onColumn(TraceColumn{x, y, nLastY, bJoined});
        nLastY = y;
        k = d;
    }
    return nColumns;
}

}  // namespace chart
