/*
 * Builds and checks link frames, and maps device types to capability bits. Frame copies the
 * payload in and has WriteHead fill the head; ReadFrame undoes this, judging length first, then
 * checksum, then style. The checksum covers the payload alone, so a changed device number or style
 * does not alter it.
 */
#include "common/LinkFrame.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "common/mdlFunLib.h"

namespace linkframe {

void WriteHead(uint8_t* frame, int32_t nStyle, int32_t nLen, uint8_t nDevNo) {
    // L counts the payload plus four and is stored low byte first: 300 payload bytes give 304,
    // written as 0x30, 0x01.
    const int32_t L = nLen + 4;
    frame[0] = static_cast<uint8_t>(L & 0xFF);
    frame[1] = static_cast<uint8_t>((L >> 8) & 0xFF);
    frame[2] = nDevNo;
    frame[3] = static_cast<uint8_t>(nStyle);
    // Sums the payload already lying behind the head, so it must be copied in before this call.
    frame[4] = static_cast<uint8_t>(
        mdlFunLib::ByteSum(vb::ByteSpan(frame, static_cast<size_t>(nLen + kFrameHeadLen)), kFrameHeadLen,
                           nLen + kFrameHeadLen - 1));
    frame[5] = 0;
}

QByteArray Frame(int32_t nStyle, vb::ByteSpan payload, uint8_t nDevNo) {
    // An empty array is the refusal: L must fit 16 bits and the style one byte.
    if (payload.empty() || payload.size() + 4 > 0xFFFF || nStyle < 0 || nStyle > 255) return QByteArray();
    const auto nLen = static_cast<int32_t>(payload.size());
    QByteArray frame(nLen + kFrameHeadLen, '\0');
    auto* p = reinterpret_cast<uint8_t*>(frame.data());
    std::memcpy(p + kFrameHeadLen, payload.data(), payload.size());
    WriteHead(p, nStyle, nLen, nDevNo);
    return frame;
}

Cut ReadFrame(vb::ByteSpan buf, int32_t nMaxL, std::initializer_list<int32_t> styles) {
    Cut c;
    if (buf.size() < 2) return c;
    c.L = ReadL(buf, 0);
    // Checked before waiting for the remaining bytes, so an impossible length is reported at once.
    if (c.L < kMinL || c.L > nMaxL) {
        c.verdict = Verdict::kBadLength;
        return c;
    }
    // An incomplete frame returns with its verdict still at the initial value, only L filled in.
    if (buf.size() < static_cast<size_t>(c.Size())) return c;
    c.nDevNo = buf[2];
    c.nStyle = buf[3];
    c.payload = buf.subspan(kFrameHeadLen, static_cast<size_t>(c.L) - 4);
    // On a bad sum or style the device number, style and payload stay filled in. An empty style
    // list accepts every style.
    if (mdlFunLib::ByteSum(c.payload, 0, static_cast<int64_t>(c.payload.size()) - 1) != buf[4])
        c.verdict = Verdict::kBadSum;
    else if (styles.size() != 0 && std::find(styles.begin(), styles.end(), c.nStyle) == styles.end())
        c.verdict = Verdict::kBadStyle;
    else
        c.verdict = Verdict::kWhole;
    return c;
}

}  // namespace linkframe

namespace fetalproto {

// Built once on first use; types in no row keep 0, and any byte value is a valid index.
const std::array<uint8_t, 256>& ConfigTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        const struct {
            std::initializer_list<int> types;
            uint8_t bits;
        } rows[] = {
            {{1, 2, 21, 22, 24, 41, 43, 45, 61, 71, 72, 73, 74, 75, 76, 77}, kFMAP},
            {{23, 25}, kFMAP | kFMIP},
            {{7, 8}, kFMAP | kECG},
            {{3, 4}, kFMAP | kSpO2},
            {{9, 10}, kFMAP | kECG | kSpO2},
            {{5, 6}, kFMAP | kSpO2 | kNIBP},
            {{11, 12, 42, 44, 46}, kFMAP | kECG | kSpO2 | kNIBP},
        };
        for (const auto& row : rows)
            for (const int type : row.types) t[static_cast<size_t>(type)] = row.bits;
        return t;
    }();
    return table;
}

}  // namespace fetalproto
