#pragma once
// Packages of the maternal-monitor protocol, byte for byte: style at byte 0, little-endian fields
// at their offsets. Header-only, so the fuzz seeds and the probe's tests can use it too.
#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace testsupport {

class PMPackage {
public:
    enum Style : uint8_t { kECG = 10, kNIBP = 12, kSpO2 = 13, kTemp = 14 };
    // The shortest whole package of a style.
    static int MinLen(uint8_t nStyle) {
        switch (nStyle) {
            case kECG:
                return 680;
            case kSpO2:
                return 274;
            case kTemp:
                return 30;
            default:
                return 26;
        }
    }

    PMPackage(uint8_t nStyle, int nLen) : m_b(nLen, '\0') {
        if (nLen > 0) m_b[0] = static_cast<char>(nStyle);
    }
    explicit PMPackage(uint8_t nStyle) : PMPackage(nStyle, MinLen(nStyle)) {}

    PMPackage& U16(int at, int v) {
        Put(at, static_cast<uint8_t>(v & 0xFF));
        Put(at + 1, static_cast<uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    PMPackage& S16(int at, int v) { return U16(at, v); }
    PMPackage& F32(int at, float f) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        for (int k = 0; k < 4; ++k) Put(at + k, b[k]);
        return *this;
    }
    // Bytes nFrom .. nFrom + nCount - 1 hold 0, 1, 2, ... (mod 256).
    PMPackage& Ramp(int nFrom, int nCount) {
        for (int k = 0; k < nCount; ++k) Put(nFrom + k, static_cast<uint8_t>(k));
        return *this;
    }
    [[nodiscard]] const QByteArray& Bytes() const { return m_b; }

private:
    void Put(int at, uint8_t v) {
        if (at >= 0 && at < m_b.size()) m_b[at] = static_cast<char>(v);
    }
    QByteArray m_b;
};

}  // namespace testsupport
