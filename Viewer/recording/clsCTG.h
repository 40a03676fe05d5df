#pragma once
// The recorded CTG of one bed or opened record: six parallel byte channels, one byte per dot,
// 255 meaning no value. The channels are reserved at full capacity once, so recording a dot never
// allocates; every block operation is one block move per channel.
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "common/vb/Date.h"

// An allocator whose vectors grow without zeroing the new bytes first: a channel that a file is
// read into is written whole right after, and zeroing a day of six channels first costs as much
// as the read. Growing with a value given (resize(n, 0), assign) still fills.
template <typename T>
struct NoFillAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = NoFillAllocator<U>;
    };
    NoFillAllocator() = default;
    template <typename U>
    NoFillAllocator(const NoFillAllocator<U>& /*other*/) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class clsCTG {
public:
    // Channel order of every argument list and of the trace file.
    enum Channel { FHR1 = 0, FHR2, UA, AFM, MHR, MSpO2 };
    static constexpr int kChannels = 6;
    // One channel's bytes.
    using Dots = std::vector<uint8_t, NoFillAllocator<uint8_t>>;

    // Room for nCapacity dots per channel; conMaxCTGDot when not given. Bytes start as 0.
    clsCTG();
    explicit clsCTG(int32_t nCapacity);

    // When the bed last stopped recording; the null date after Reset.
    vb::Date tLastRecord = vb::kNullDate;
    // Dots were appended since the last save or load.
    bool bSaveFlag = false;

    // Number of recorded dots; dots 0 to Count - 1 are valid.
    [[nodiscard]] int32_t Count() const { return m_nCount; }
    // Set by the trace readers after SetBuf. Kept within 0..Capacity: a larger value would make
    // later verbs read and move bytes beyond the channels.
    void SetCount(int32_t nCount);
    [[nodiscard]] int32_t Capacity() const { return m_nCapacity; }

    void Reset();
    // Copies nLen bytes of each buffer into its channel at dots nFrom..; 0 (nothing copied) when the
    // block does not fit the capacity. Count and bSaveFlag stay.
    int32_t SetBuf(const uint8_t* NewFHR1Buf, const uint8_t* NewFHR2Buf, const uint8_t* NewUABuf,
                   const uint8_t* NewAFMBuf, const uint8_t* NewMHRBuf, const uint8_t* NewMSpO2Buf,
                   int32_t nLen, int32_t nFrom);
    // Takes a reader's finished channels of nCount dots each as its own, handing the caller its old
    // ones, and sets Count: a loaded day is not copied a second time. False (nothing taken) when a
    // channel does not hold nCount dots or nCount is beyond the capacity.
    bool TakeChannels(std::array<Dots, kChannels>& ch, int32_t nCount);
    // Channel c's bytes, room for Capacity() dots, for a reader that fills the store in place and
    // then sets Count.
    [[nodiscard]] uint8_t* Channel(int c) { return m_ch[static_cast<size_t>(c)].data(); }
    // Copies dots nFrom..nFrom + nLen - 1 out; 0 (nothing copied) when they are not all recorded.
    int32_t GetBuf(uint8_t* NewFHR1Buf, uint8_t* NewFHR2Buf, uint8_t* NewUABuf, uint8_t* NewAFMBuf,
                   uint8_t* NewMHRBuf, uint8_t* NewMSpO2Buf, int32_t nLen, int32_t nFrom) const;
    // Appends one dot; 1, or 0 when the store is full.
    // Inline: a live bed and every reader of a recording append dot by dot.
    int32_t AddData(uint8_t nFHR1, uint8_t nFHR2, uint8_t nUA, uint8_t nAFM, uint8_t nMHR, uint8_t nMSpO2) {
        if (m_nCount >= m_nCapacity) return 0;
        const auto i = static_cast<size_t>(m_nCount);
        // Every channel address first: a byte store may alias anything, so addresses read between
        // the stores would be read again after each of them.
        const std::array<uint8_t*, kChannels> at{m_ch[FHR1].data() + i, m_ch[FHR2].data() + i,
                                                 m_ch[UA].data() + i,   m_ch[AFM].data() + i,
                                                 m_ch[MHR].data() + i,  m_ch[MSpO2].data() + i};
        *at[FHR1] = nFHR1;
        *at[FHR2] = nFHR2;
        *at[UA] = nUA;
        *at[AFM] = nAFM;
        *at[MHR] = nMHR;
        *at[MSpO2] = nMSpO2;
        ++m_nCount;
        bSaveFlag = true;
        return 1;
    }
    // Appends nAddCount empty dots; those beyond the capacity are dropped.
    void AddNullData(int32_t nAddCount);
    // Blanks dots nFrom..nFrom + nSetCount - 1 (the part inside the capacity); Count stays.
    void SetNullData(int32_t nFrom, int32_t nSetCount);
    // Puts all of NewCTG's dots after this store's (bAfter, or this store empty) or before them.
    bool JoinBuf(const clsCTG& NewCTG, bool bAfter);
    // Moves the first nCutPtr dots into NewCTG, replacing what it held.
    bool CutBuf(clsCTG& NewCTG, int32_t nCutPtr);
    // Drops the first nCutPtr dots.
    bool ClearBefore(int32_t nCutPtr);
    // Removes dots nFrom..nTo, both included; refused unless at least one dot follows nTo.
    bool RemoveSect(int32_t nFrom, int32_t nTo);

private:
    // One overlapping-safe block move per channel inside the store.
    void MoveDots(int32_t nSrc, int32_t nDst, int32_t nLen);

    std::array<Dots, kChannels> m_ch;
    int32_t m_nCapacity = 0;
    int32_t m_nCount = 0;
};
