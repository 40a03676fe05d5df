#pragma once
// What the trace readers share: the scratch copy a reader fills before anything reaches the
// stores, the settling of its channels (halving, capacity, empty channels) and the reading of
// event records of the 76- and 36-byte layouts.
#include <QFile>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "common/vb/Bytes.h"
#include "common/vb/CodePage.h"

namespace trc {

// The bytes of an open file, read at the places a reader asks for and no further than nAvail
// (the read limit or the file's end): a day's channels go from the file straight into their
// vectors without a copy of the whole file.
class FileBytes {
public:
    FileBytes(QFile& f, int64_t nAvail) : m_f(f), m_nAvail(nAvail) {}
    [[nodiscard]] bool Has(int64_t nAt, int64_t n) const { return nAt >= 0 && n >= 0 && nAt <= m_nAvail - n; }
    // n bytes from nAt into to; false when they are not all there.
    bool Read(int64_t nAt, int64_t n, uint8_t* to) {
        return Has(nAt, n) && m_f.seek(nAt) && m_f.read(reinterpret_cast<char*>(to), n) == n;
    }

private:
    QFile& m_f;
    int64_t m_nAvail;
};

struct Scratch {
    std::array<clsCTG::Dots, clsCTG::kChannels> ch;  // channels read from the file; empty when not in it
    int32_t nDots = 0;
    // The reader wrote the dots and nEvents marks straight into the stores' own room (ch and events
    // stay empty); only the counts are left to set.
    bool bInStores = false;
    int32_t nEvents = 0;
    std::vector<EventRecord> events;
    std::vector<OldEventRecord> oldEvents;  // 36-byte records, widened by the event list
};

// Brings the n dots read into their final form: every second dot dropped when bHalve (dot i takes
// dot 2i), cut at nCap, the channels not read filled with 255. Returns the dot count.
inline int64_t Settle(Scratch& s, int64_t n, bool bHalve, int64_t nCap) {
    if (n <= 0) {
        s.nDots = 0;
        for (auto& ch : s.ch) ch.clear();
        return n;
    }
    if (bHalve) {
        n /= 2;
        for (auto& ch : s.ch)
            for (int64_t i = 0; i < n && !ch.empty(); ++i)
                ch[static_cast<size_t>(i)] = ch[static_cast<size_t>(2 * i)];
    }
    n = n < nCap ? n : nCap;
    for (auto& ch : s.ch) {
        if (ch.empty()) ch.assign(static_cast<size_t>(n), 255);
        ch.resize(static_cast<size_t>(n));
    }
    s.nDots = static_cast<int32_t>(n);
    return n;
}

// The marks' dot pointers of a recording at two dots per second.
inline void HalveMarks(Scratch& s) {
    for (auto& e : s.events) e.nDotPtr /= 2;
    for (auto& e : s.oldEvents) e.nDotPtr /= 2;
}

// m records of id, time, dot and a code-page text of Rec::kTextLen bytes from nAt, written over
// to[0..m-1] field by field (every character of the text); false when they are not all in data.
template <typename Rec>
bool ReadEventsInto(vb::ByteSpan data, int64_t nAt, int64_t m, Rec* to) {
    constexpr int64_t kLen = 16 + Rec::kTextLen;
    if (m <= 0) return true;
    if (!vb::ByteReader(data).Has(nAt, m * kLen)) return false;
    // The whole block was checked above: the fields are taken without a check each.
    const uint8_t* p = data.data() + nAt;
    const auto u32 = [](const uint8_t* b) {
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    };
    const bool bAscii = vb::AsciiIsSame();
    for (int64_t i = 0; i < m; ++i, p += kLen) {
        Rec& e = to[i];
        e.nID = static_cast<int32_t>(u32(p));
        e.tTime = std::bit_cast<double>(static_cast<uint64_t>(u32(p + 4)) | static_cast<uint64_t>(u32(p + 8)) << 32);
        e.nDotPtr = static_cast<int32_t>(u32(p + 12));
        const uint8_t* text = p + 16;
        if (bAscii && vb::AllAscii(reinterpret_cast<const char*>(text), Rec::kTextLen)) {
            // Most marks are plain ASCII: widened in place, as the code page would read them.
            for (int k = 0; k < Rec::kTextLen; ++k) e.sText[static_cast<size_t>(k)] = text[k];
        } else {
            e.SetText(vb::FromAnsi(reinterpret_cast<const char*>(text), Rec::kTextLen));
        }
    }
    return true;
}

// The same records into out (m of them); out untouched when m is 0 or less or they are not all in
// data.
template <typename Rec>
bool ReadEvents(vb::ByteSpan data, int64_t nAt, int64_t m, std::vector<Rec>& out) {
    if (m <= 0) return true;
    if (!vb::ByteReader(data).Has(nAt, m * (16 + Rec::kTextLen))) return false;
    out.resize(static_cast<size_t>(m));
    return ReadEventsInto(data, nAt, m, out.data());
}

}  // namespace trc
