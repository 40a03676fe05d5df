#pragma once
// The last seconds of one real-time waveform as a ring of byte samples, written one whole second
// at a time: a decoder stages the second it decodes, the bed commits it once per good second, the
// sweeps read behind the write index. 255 means no sample.
#include <cstdint>
#include <span>
#include <vector>

class clsWave {
public:
    // Samples per second of this wave.
    int32_t nDataRate = 0;
    // Where the next second goes: a whole multiple of nDataRate below the ring size.
    int32_t nWP = 0;

    // Reserves nNewMaxTime seconds of ring and one staging second, all 255, then Reset.
    void Init(int32_t nNewDataRate, int32_t nNewMaxTime);
    // Write index back to 0; the samples stay.
    void Reset() { nWP = 0; }
    // Stages one second (nDataRate bytes from NewBuf); a second call before the commit replaces it.
    int32_t SetNewBuf(const uint8_t* NewBuf);
    // The same from a span, which must hold the whole second; false (nothing staged) when shorter.
    bool SetNewBuf(std::span<const uint8_t> NewBuf);
    // Commits one second at nWP: the staged samples when bDecodeOK (the staging second then starts
    // blank), a second of 255 otherwise (the staged samples wait for the next commit).
    int32_t AddBuf(bool bDecodeOK);
    // NewBuf[i] = ring[FixNum(nFrom + i)] for i < nLen; an index still outside the ring after the
    // one-ring correction, or a length beyond the ring, gives 255 instead of a read outside it.
    int32_t GetBuf(uint8_t* NewBuf, int32_t nLen, int32_t nFrom) const;
    // Corrects an index by one ring size into the ring.
    [[nodiscard]] int32_t FixNum(int32_t nNum) const;
    [[nodiscard]] int32_t RingSize() const { return static_cast<int32_t>(m_ring.size()); }
    // Samples staged since the last commit of a good second (0 or a whole second).
    [[nodiscard]] int32_t StagedLength() const { return m_bStaged ? static_cast<int32_t>(m_stage.size()) : 0; }

private:
    std::vector<uint8_t> m_ring;
    std::vector<uint8_t> m_stage;
    bool m_bStaged = false;
};
