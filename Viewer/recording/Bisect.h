#pragma once
// The bisection search of the ordered recording stores (event marks by dot, trend and NIBP entries
// by check time): the first item at or after a key.
#include <cstdint>

namespace recording {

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
