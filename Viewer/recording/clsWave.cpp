/*
 * Passes waveform samples through a one-second staging buffer into a ring. SetNewBuf fills the
 * stage, AddBuf moves it to the write index and advances that index, and GetBuf copies any stretch
 * out. Init has to come first, as both buffers are empty until then. Nothing here locks, so
 * callers on several threads must order their calls themselves.
 */
#include "Viewer/recording/clsWave.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kNoSample = 255;

}  // namespace

void clsWave::Init(int32_t nNewDataRate, int32_t nNewMaxTime) {
    nDataRate = std::max<int32_t>(nNewDataRate, 0);
    // Multiplied in 64 bits so that large arguments do not overflow; negative ones count as 0.
    const int64_t size = static_cast<int64_t>(nDataRate) * std::max<int32_t>(nNewMaxTime, 0);
    m_ring.assign(static_cast<size_t>(size), kNoSample);
    m_stage.assign(static_cast<size_t>(nDataRate), kNoSample);
    Reset();
}

// NewBuf must hold a full second, as no length is checked here.
int32_t clsWave::SetNewBuf(const uint8_t* NewBuf) {
    if (!m_stage.empty()) std::memcpy(m_stage.data(), NewBuf, m_stage.size());
    m_bStaged = true;
    return nDataRate;
}

bool clsWave::SetNewBuf(std::span<const uint8_t> NewBuf) {
    if (NewBuf.size() < m_stage.size()) return false;
    (void)SetNewBuf(NewBuf.data());
    return true;
}

int32_t clsWave::AddBuf(bool bDecodeOK) {
    // Sizes come from what Init allocated, so a rate or index changed from outside cannot make
    // the copy leave the ring.
    const auto rate = static_cast<int64_t>(m_stage.size());
    if (rate > 0 && static_cast<int64_t>(m_ring.size()) >= rate) {
        if (nWP < 0 || nWP + rate > static_cast<int64_t>(m_ring.size())) nWP = 0;
        uint8_t* at = m_ring.data() + nWP;
        if (bDecodeOK) {
            std::memcpy(at, m_stage.data(), m_stage.size());
            std::fill(m_stage.begin(), m_stage.end(), kNoSample);
            m_bStaged = false;
        } else {
            std::fill(at, at + rate, kNoSample);
        }
    }
    // With 100 samples per second and a ring of 1000, index 900 moves to 1000, which FixNum wraps
    // to 0.
    nWP = FixNum(static_cast<int32_t>(nWP + rate));
    return nDataRate;
}

int32_t clsWave::GetBuf(uint8_t* NewBuf, int32_t nLen, int32_t nFrom) const {
    const int32_t size = RingSize();
    for (int32_t i = 0; i < nLen; ++i) {
        const int64_t k = static_cast<int64_t>(nFrom) + i;
        // In a ring of 1000, index -100 reads sample 900 and index 2500 gives 255. The range test
        // also keeps the cast within 32 bits.
        const int32_t j =
            (k >= -size && k < 2 * static_cast<int64_t>(size)) ? FixNum(static_cast<int32_t>(k)) : -1;
        NewBuf[i] = (j >= 0 && j < size) ? m_ring[static_cast<size_t>(j)] : kNoSample;
    }
    return nLen;
}

int32_t clsWave::FixNum(int32_t nNum) const {
    const int32_t size = RingSize();
    if (nNum >= size) return nNum - size;
    if (nNum < 0) return nNum + size;
    return nNum;
}
