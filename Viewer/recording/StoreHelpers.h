#pragma once
// What the recording stores share beyond their verbs: the bounds test of a block copy and the
// bisection search of the ordered stores (event marks by dot, trend and NIBP entries by check time).
#include <cstdint>

namespace recording {

// True when the block [nFrom, nFrom + nLen) lies inside [0, nLimit]; in 64 bits, so that no sum of
// two 32-bit arguments can wrap into range.
[[nodiscard]] constexpr bool BlockFits(int32_t nLen, int32_t nFrom, int32_t nLimit) {
    return nLen >= 0 && nFrom >= 0 && static_cast<int64_t>(nLen) + nFrom <= nLimit;
}

// Index of the first of nCount items, ordered by keyAt(i), whose key is at or after key; -1 when
// there is none or no item. Among equal keys the first is found. The middle of each step is taken
// to the nearest whole number with halves to the even neighbour, as the stores always split.
template <typename KeyAt, typename Key>
[[nodiscard]] int32_t FirstAtOrAfter(int32_t nCount, KeyAt keyAt, const Key& key) {
    if (nCount <= 0) return -1;
    int32_t lo = 0;
    int32_t hi = nCount - 1;
    while (hi - lo > 1) {
        const int32_t sum = lo + hi;
        int32_t mid = sum / 2;
        if (sum % 2 != 0 && mid % 2 != 0) ++mid;
        if (key <= keyAt(mid))
            hi = mid;
        else
            lo = mid;
    }
    // The loop never looks at item 0 itself.
    const int32_t nCand = (lo == 0 && key <= keyAt(0)) ? 0 : hi;
    return key <= keyAt(hi) ? nCand : -1;
}

}  // namespace recording
