#pragma once
// Which second of a played recording each recorded CTG dot holds. A live bed records the values of
// the last data second that reached it before its per-second task: normally the next second of the
// recording, but a second that arrived late shows as the same second recorded twice and two seconds
// that arrived within one task as a second no dot took. Pure: channels in, the mapping out.
#include <QByteArray>
#include <QString>
#include <vector>

#include "tests/support/RealCtg.h"

namespace testsupport {

struct DotAlignment {
    bool bMatched = false;
    std::vector<int> rows;  // the recording's row of each dot
    int nRepeats = 0;       // dots that hold the same row as the dot before
    int nSkips = 0;         // rows between the first and the last that no dot holds
    QString sWhy;           // why the dots are no run of the recording
    [[nodiscard]] int FirstRow() const { return rows.empty() ? -1 : rows.front(); }
    [[nodiscard]] int LastRow() const { return rows.empty() ? -1 : rows.back(); }
};

// The mapping of dots [nFrom, nFrom + nCount) of the recorded channels onto rows [nFirstRow,
// nLastRow] of the recording that keeps FHR1, FHR2 and UA equal dot by dot, moves on by one row per
// dot except for the fewest repeats and skips (at most nMaxLeftOut rows in a row), and starts at the
// earliest row that allows that.
[[nodiscard]] DotAlignment AlignDots(const RealCtg& recording, int nFirstRow, int nLastRow,
                                     const RealCtg& dots, int nFrom, int nCount, int nMaxLeftOut = 1);

// Dot or row i of a and j of b hold the same FHR1, FHR2 and UA.
[[nodiscard]] bool SameValues(const RealCtg& a, int i, const RealCtg& b, int j);

// The dots [nFrom, nFrom + nCount) that hold no value in any of the three channels.
[[nodiscard]] bool NullDots(const RealCtg& dots, int nFrom, int nCount);

}  // namespace testsupport
