/*
 * Holds six channels that share one dot count, so each change is made to the same dots in all of
 * them. The vectors keep their full capacity length, and m_nCount alone says which dots are valid.
 * SetBuf and SetNullData write bytes without moving the count, so a caller that fills the store
 * this way sets it with SetCount. A refused block operation changes nothing, and AddData is the
 * one verb here that raises bSaveFlag.
 */
#include "Viewer/recording/clsCTG.h"

#include <algorithm>
#include <cstring>

#include "Viewer/recording/StoreHelpers.h"
#include "common/mdlDefine.h"

namespace {

constexpr uint8_t kNoValue = 255;

}  // namespace

clsCTG::clsCTG() : clsCTG(conMaxCTGDot) {}

clsCTG::clsCTG(int32_t nCapacity) : m_nCapacity(std::max<int32_t>(nCapacity, 0)) {
    // The fill value must be given, as the allocator otherwise leaves new bytes unset.
    for (auto& c : m_ch) c.assign(static_cast<size_t>(m_nCapacity), 0);
    Reset();
}

void clsCTG::SetCount(int32_t nCount) {
    m_nCount = std::clamp<int32_t>(nCount, 0, m_nCapacity);
}

void clsCTG::Reset() {
    m_nCount = 0;
    tLastRecord = vb::kNullDate;
    bSaveFlag = false;
}

int32_t clsCTG::SetBuf(const uint8_t* NewFHR1Buf, const uint8_t* NewFHR2Buf, const uint8_t* NewUABuf,
                       const uint8_t* NewAFMBuf, const uint8_t* NewMHRBuf, const uint8_t* NewMSpO2Buf,
                       int32_t nLen, int32_t nFrom) {
    if (!recording::BlockFits(nLen, nFrom, m_nCapacity)) return 0;
    if (nLen == 0) return 0;
    const std::array<const uint8_t*, kChannels> src{NewFHR1Buf, NewFHR2Buf, NewUABuf,
                                                    NewAFMBuf,  NewMHRBuf,  NewMSpO2Buf};
    // memmove: the source may lie inside this store's own channels.
    for (int c = 0; c < kChannels; ++c)
        std::memmove(m_ch[c].data() + nFrom, src[c], static_cast<size_t>(nLen));
    return nLen;
}

bool clsCTG::TakeChannels(std::array<Dots, kChannels>& ch, int32_t nCount) {
    if (nCount < 0 || nCount > m_nCapacity) return false;
    // All six sizes are tested before the first swap, so a refusal never leaves channels of two
    // recordings mixed.
    for (const auto& c : ch)
        if (c.size() != static_cast<size_t>(nCount)) return false;
    for (int c = 0; c < kChannels; ++c) {
        // Dots past the count hold no value; the channel keeps the store's full length.
        ch[c].resize(static_cast<size_t>(m_nCapacity), 0);
        m_ch[c].swap(ch[c]);
    }
    m_nCount = nCount;
    return true;
}

int32_t clsCTG::GetBuf(uint8_t* NewFHR1Buf, uint8_t* NewFHR2Buf, uint8_t* NewUABuf, uint8_t* NewAFMBuf,
                       uint8_t* NewMHRBuf, uint8_t* NewMSpO2Buf, int32_t nLen, int32_t nFrom) const {
    if (!recording::BlockFits(nLen, nFrom, m_nCount)) return 0;
    if (nLen == 0) return 0;
    const std::array<uint8_t*, kChannels> dst{NewFHR1Buf, NewFHR2Buf, NewUABuf,
                                              NewAFMBuf,  NewMHRBuf,  NewMSpO2Buf};
    for (int c = 0; c < kChannels; ++c)
        std::memmove(dst[c], m_ch[c].data() + nFrom, static_cast<size_t>(nLen));
    return nLen;
}

void clsCTG::AddNullData(int32_t nAddCount) {
    for (int32_t i = 0; i < nAddCount; ++i) {
        if (AddData(kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue) == 0) break;
    }
}

void clsCTG::SetNullData(int32_t nFrom, int32_t nSetCount) {
    // A start before dot 0 is clipped, not shifted: nFrom -5 with 10 dots blanks dots 0 to 4.
    const int64_t first = std::max<int64_t>(nFrom, 0);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(nFrom) + nSetCount, m_nCapacity);
    if (last <= first) return;
    for (auto& c : m_ch) std::fill(c.begin() + first, c.begin() + last, kNoValue);
}

void clsCTG::MoveDots(int32_t nSrc, int32_t nDst, int32_t nLen) {
    // Callers check the range first; this tests only for an empty block.
    if (nLen <= 0) return;
    for (auto& c : m_ch) std::memmove(c.data() + nDst, c.data() + nSrc, static_cast<size_t>(nLen));
}

bool clsCTG::JoinBuf(const clsCTG& NewCTG, bool bAfter) {
    // Read before the count changes, as NewCTG may be this store. Example: putting 2 new dots
    // before 3 own ones moves the own dots to 2..4 and fills 0..1.
    const int32_t n = NewCTG.m_nCount;
    if (n == 0 || static_cast<int64_t>(m_nCount) + n > m_nCapacity) return false;
    int32_t nAt = m_nCount;
    if (m_nCount != 0 && !bAfter) {
        MoveDots(0, n, m_nCount);
        nAt = 0;
    }
    // When NewCTG is this store its dots 0..n-1 are still in place after the move above.
    for (int c = 0; c < kChannels; ++c)
        std::memmove(m_ch[c].data() + nAt, NewCTG.m_ch[c].data(), static_cast<size_t>(n));
    m_nCount += n;
    return true;
}

bool clsCTG::CutBuf(clsCTG& NewCTG, int32_t nCutPtr) {
    if (nCutPtr < 0 || nCutPtr > m_nCount || nCutPtr > NewCTG.m_nCapacity) return false;
    if (&NewCTG != this) {
        NewCTG.m_nCount = nCutPtr;
        for (int c = 0; c < kChannels; ++c)
            std::memmove(NewCTG.m_ch[c].data(), m_ch[c].data(), static_cast<size_t>(nCutPtr));
    } else {
        m_nCount = nCutPtr;
    }
    // Example with 10 dots cut at 4: another store NewCTG now has dots 0..3, and dots 4..9 move
    // down to 0..5 here.
    return ClearBefore(nCutPtr);
}

bool clsCTG::ClearBefore(int32_t nCutPtr) {
    if (nCutPtr < 0 || nCutPtr > m_nCount) return false;
    m_nCount -= nCutPtr;
    MoveDots(nCutPtr, 0, m_nCount);
    return true;
}

bool clsCTG::RemoveSect(int32_t nFrom, int32_t nTo) {
    const int64_t from = nFrom;
    const int64_t to = nTo;
    // In 64 bits the + 1 cannot wrap for the largest nTo. Removing 3..5 of 10 dots passes, as 6 <=
    // 9; dots 6..9 then move to 3 and the count becomes 7.
    if (to + 1 > static_cast<int64_t>(m_nCount) - 1 || from < 0 || from > to + 1) return false;
    MoveDots(nTo + 1, nFrom, m_nCount - nTo - 1);
    m_nCount -= static_cast<int32_t>(to - from + 1);
    return true;
}
