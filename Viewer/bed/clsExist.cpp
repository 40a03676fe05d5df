/*
 * Two judges fed once a second: one latches a channel as present after a run of values, the other
 * sums sixty ringed agreement marks.
 */
#include "Viewer/bed/clsExist.h"

#include <cstdlib>
#include <numeric>

#include "common/mdlDefine.h"

void clsExist::TaskRun(int32_t nValue) {
    if (nValue == 255) {
        nCount = 0;
        return;
    }
    if (nCount < 3) ++nCount;  // capped: only reaching 3 matters, and it must never wrap
    if (nCount >= 3) nExist = 1;
}

void clsSOV::Reset() {
    nPos = 0;
    nCount = 0;
}

bool clsSOV::CheckSOV(int32_t nValue1, int32_t nValue2) {
    const bool bSame =
        nValue1 != 255 && nValue2 != 255 && std::abs(static_cast<int64_t>(nValue1) - nValue2) <= conSOVLimit;
    nSOVBuf[static_cast<size_t>(nPos)] = bSame ? 1 : 0;
    nPos = (nPos + 1) % 60;
    if (nCount < 60) ++nCount;
    // From the sixtieth call on, every mark in nSOVBuf was written after the last Reset.
    if (nCount < 60) return false;
    return std::accumulate(nSOVBuf.begin(), nSOVBuf.end(), 0) >= conSOVCount;
}
