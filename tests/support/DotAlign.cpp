/*
 * Finds the rows of a recording that a run of dots stands for, when dots may repeat a row or leave
 * some out. AlignDots goes through the dots in order, keeps for each matching row the cheapest way
 * to reach it and the row before it, and then follows those links back from the cheapest last row.
 * SameValues decides whether a dot and a row agree in their three channels. NullDots stands apart
 * and tells whether a run of dots holds nothing but 255.
 */
#include "tests/support/DotAlign.h"

#include <limits>

namespace testsupport {

namespace {

// char may be signed, so without the cast 255 would come out as -1 and never match the 255 that
// NullDots looks for.
uint8_t At(const QByteArray& ch, int i) {
    return static_cast<uint8_t>(ch[i]);
}

QString DotText(const RealCtg& c, int i) {
    return QStringLiteral("%1/%2/%3").arg(At(c.fhr1, i)).arg(At(c.fhr2, i)).arg(At(c.ua, i));
}

}  // namespace

DotAlignment AlignDots(const RealCtg& recording, int nFirstRow, int nLastRow, const RealCtg& dots, int nFrom,
                       int nCount, int nMaxLeftOut) {
    DotAlignment out;
    const int nRows = static_cast<int>(recording.fhr1.size());
    nFirstRow = std::max(nFirstRow, 0);
    nLastRow = std::min(nLastRow, nRows - 1);
    if (nCount <= 0 || nFrom < 0 || nFrom + nCount > dots.fhr1.size() || nLastRow < nFirstRow) {
        out.sWhy = QStringLiteral("no dots or no rows to compare");
        return out;
    }
    // cost[i][r]: the fewest repeats and skips that bring dot i onto row r; a dot goes to the next
    // row (free), stays on its row (a repeat) or leaves up to nMaxLeftOut rows out (a skip each).
    constexpr int kNone = std::numeric_limits<int>::max();
    const int w = nLastRow - nFirstRow + 1;
    std::vector<std::vector<int>> cost(static_cast<size_t>(nCount),
                                       std::vector<int>(static_cast<size_t>(w), kNone));
    std::vector<std::vector<int>> from(static_cast<size_t>(nCount),
                                       std::vector<int>(static_cast<size_t>(w), -1));
    int nReached = -1;
    for (int i = 0; i < nCount; ++i) {
        bool any = false;
        for (int k = 0; k < w; ++k) {
            if (!SameValues(dots, nFrom + i, recording, nFirstRow + k)) continue;
            if (i == 0) {
                // The run may begin on any matching row of the window at no cost.
                cost[0][static_cast<size_t>(k)] = 0;
                any = true;
                continue;
            }
            const auto& prev = cost[static_cast<size_t>(i - 1)];
            int best = kNone, bestFrom = -1;
            for (int dk = 0; dk <= nMaxLeftOut + 1; ++dk) {
                // Staying on the row (dk 0) costs 1, the next row (dk 1) is free, and dk 3 leaves
                // two rows out and costs 2.
                const int c = dk == 0 ? 1 : dk - 1;
                const int pk = k - dk;
                if (pk < 0 || prev[static_cast<size_t>(pk)] == kNone) continue;
                if (prev[static_cast<size_t>(pk)] + c < best) {
                    best = prev[static_cast<size_t>(pk)] + c;
                    bestFrom = pk;
                }
            }
            cost[static_cast<size_t>(i)][static_cast<size_t>(k)] = best;
            from[static_cast<size_t>(i)][static_cast<size_t>(k)] = bestFrom;
            any = any || best != kNone;
        }
        // No row can be reached with this dot, so no later dot could be either; the message names
        // the dot where the run breaks.
        if (!any) {
            out.sWhy = QStringLiteral("dot %1 (%2) follows no run of the recording from dot %3 on")
                           .arg(nFrom + i)
                           .arg(DotText(dots, nFrom + i))
                           .arg(nFrom + std::max(nReached, 0));
            return out;
        }
        nReached = i;
    }
    const auto& last = cost[static_cast<size_t>(nCount - 1)];
    int k = -1;
    // Among equal costs the earliest row wins, as only a smaller cost replaces it.
    for (int j = 0; j < w; ++j)
        if (last[static_cast<size_t>(j)] != kNone &&
            (k < 0 || last[static_cast<size_t>(j)] < last[static_cast<size_t>(k)]))
            k = j;
    out.rows.assign(static_cast<size_t>(nCount), 0);
    for (int i = nCount - 1; i >= 0; --i) {
        out.rows[static_cast<size_t>(i)] = nFirstRow + k;
        // At dot 0 this gives -1, which is not used, because the loop ends there.
        k = from[static_cast<size_t>(i)][static_cast<size_t>(k)];
    }
    for (size_t i = 1; i < out.rows.size(); ++i) {
        // Rows 5, 5, 8 give one repeat and two skips.
        const int step = out.rows[i] - out.rows[i - 1];
        if (step == 0) ++out.nRepeats;
        if (step > 1) out.nSkips += step - 1;
    }
    out.bMatched = true;
    return out;
}

bool SameValues(const RealCtg& a, int i, const RealCtg& b, int j) {
    return At(a.fhr1, i) == At(b.fhr1, j) && At(a.fhr2, i) == At(b.fhr2, j) && At(a.ua, i) == At(b.ua, j);
}

bool NullDots(const RealCtg& dots, int nFrom, int nCount) {
    // An empty run inside the range counts as null; one that reaches outside it does not.
    if (nFrom < 0 || nCount < 0 || nFrom + nCount > dots.fhr1.size()) return false;
    for (int i = nFrom; i < nFrom + nCount; ++i)
        if (At(dots.fhr1, i) != 255 || At(dots.fhr2, i) != 255 || At(dots.ua, i) != 255) return false;
    return true;
}

}  // namespace testsupport
