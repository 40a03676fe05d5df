#pragma once
// The link frame both programs speak, and what both know of the fetal-monitor protocol's head.
//
// Frame: [L, 16-bit little-endian = payload length + 4][device number][style][sum of the payload]
// [reserved, 0][payload]. The gateway wraps each monitor reply in an inner frame and sends a run of
// inner frames as the payload of one outer frame (style 0); the viewer cuts both levels by L.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "common/vb/Bytes.h"

namespace linkframe {

// The viewer's one live bed; every frame the gateway sends names it.
inline constexpr uint8_t kLiveDeviceNo = 255;
inline constexpr int32_t kStyleOuter = 0;
inline constexpr int32_t kStyleMaternal = 18;
inline constexpr int32_t kStyleFetal = 200;
// Bytes before the payload; the L field itself is 2 of them.
inline constexpr int32_t kFrameHeadLen = 6;
// L as the viewer accepts it: one payload byte up to 10236.
inline constexpr int32_t kMinL = 5;
inline constexpr int32_t kMaxL = 10240;
// The smallest whole frame.
inline constexpr int32_t kMinFrameBytes = kMinL + 2;

// Writes the head of a frame whose nLen payload bytes already stand at frame + 6.
void WriteHead(uint8_t* frame, int32_t nStyle, int32_t nLen, uint8_t nDevNo = kLiveDeviceNo);

// The frame around a payload; empty when the payload is empty, its L would not fit 16 bits or the
// style is not a byte.
[[nodiscard]] QByteArray Frame(int32_t nStyle, vb::ByteSpan payload, uint8_t nDevNo = kLiveDeviceNo);

// L at position nPos; the caller has checked that two bytes are there.
[[nodiscard]] inline int32_t ReadL(vb::ByteSpan buf, int64_t nPos) {
    return buf[static_cast<size_t>(nPos)] + 256 * buf[static_cast<size_t>(nPos) + 1];
}

// What the bytes at the start of a buffer are as a frame. The checks run in this order and the
// first that fails is the verdict: the length, the bounds, the sum, the style.
enum class Verdict : uint8_t {
    // The frame stands whole, its sum matches and its style is one of those asked for.
    kWhole,
    // The buffer ends before the frame (or its L) does: more bytes may complete it.
    kShort,
    // L outside kMinL .. the reader's bound: nothing behind it can be placed.
    kBadLength,
    // The frame stands whole but the sum of its payload differs from its sum byte.
    kBadSum,
    // The frame stands whole with a good sum, but its style is none of those asked for.
    kBadStyle,
};

struct Cut {
    Verdict verdict = Verdict::kShort;
    // L as read; 0 when fewer than two bytes were there.
    int32_t L = 0;
    // Read whenever the frame stands whole, whatever its sum and style.
    uint8_t nDevNo = 0;
    uint8_t nStyle = 0;
    vb::ByteSpan payload;

    // The frame stands whole in the buffer, its sum and style aside: its bytes can be stepped over.
    [[nodiscard]] bool Placed() const {
        return verdict == Verdict::kWhole || verdict == Verdict::kBadSum || verdict == Verdict::kBadStyle;
    }
    // The bytes the frame takes from its first on.
    [[nodiscard]] int32_t Size() const { return L + 2; }
};

// The frame whose head is the first byte of buf. There is no search for a head: stray bytes before
// a frame are read as its head, and the verdict is theirs. nMaxL is the reader's bound on L (the
// gateway takes it from its constants); an empty styles list takes any style.
[[nodiscard]] Cut ReadFrame(vb::ByteSpan buf, int32_t nMaxL = kMaxL,
                            std::initializer_list<int32_t> styles = {});

}  // namespace linkframe

namespace fetalproto {

// Protocol versions of fetal monitors.
inline constexpr uint8_t kV10 = 0x10;
inline constexpr uint8_t kV11 = 0x11;
inline constexpr uint8_t kV12 = 0x12;

[[nodiscard]] inline bool KnownVersion(uint8_t v) {
    return v == kV10 || v == kV11 || v == kV12;
}

// Module bits of the configuration byte.
inline constexpr uint8_t kFMAP = 1;
inline constexpr uint8_t kFMIP = 2;
inline constexpr uint8_t kECG = 4;
inline constexpr uint8_t kSpO2 = 8;
inline constexpr uint8_t kNIBP = 16;

// The modules of each monitor type for version 0x10, whose replies carry no configuration byte;
// 0 for a type without one.
[[nodiscard]] const std::array<uint8_t, 256>& ConfigTable();

// A device's module flags (the viewer's bed and the gateway's device both keep bHaveFMAP .. bHaveNIBP)
// from its configuration byte.
template <class Device>
void SetModules(Device& d) {
    d.bHaveFMAP = (d.nConfig & kFMAP) != 0;
    d.bHaveFMIP = (d.nConfig & kFMIP) != 0;
    d.bHaveECG = (d.nConfig & kECG) != 0;
    d.bHaveSpO2 = (d.nConfig & kSpO2) != 0;
    d.bHaveNIBP = (d.nConfig & kNIBP) != 0;
}

// The modules as the device lists show them, e.g. "+FM(AP)+MECG".
template <class Device>
[[nodiscard]] QString ModulesText(const Device& d) {
    QString s;
    if (d.bHaveFMAP) s += QStringLiteral("+FM(AP)");
    if (d.bHaveFMIP) s += QStringLiteral("+FM(IP)");
    if (d.bHaveECG) s += QStringLiteral("+MECG");
    if (d.bHaveSpO2) s += QStringLiteral("+MSpO2");
    if (d.bHaveNIBP) s += QStringLiteral("+NIBP");
    return s;
}

}  // namespace fetalproto
