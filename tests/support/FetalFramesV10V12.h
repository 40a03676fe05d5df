#pragma once
// Payloads of fetal-monitor protocol versions 0x10 and 0x12, byte for byte, beside the 0x11 ones of
// FetalFrames.h. Header-only, so the fuzz seeds can use them too.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>

namespace testsupport {

inline QByteArray BytesOf(std::initializer_list<int> v) {
    QByteArray b;
    for (const int x : v) b.append(static_cast<char>(x));
    return b;
}

// Version 0x10: monitor number and version, then the packages.
inline QByteArray V10Payload(std::initializer_list<QByteArray> packages, uint8_t nNo = 1) {
    QByteArray p = BytesOf({nNo, 0x10});
    for (const QByteArray& pk : packages) p += pk;
    return p;
}
inline QByteArray V10Info(uint8_t nType, uint8_t nStatus, uint8_t nEvent) {
    return BytesOf({1, 0xEE, nType, nStatus, nEvent});
}
inline QByteArray V10FMAP(uint8_t us1, uint8_t us2, uint8_t toco, uint8_t flags) {
    return BytesOf({2, 0xEE, us1, us2, toco, flags});
}
// ECG samples i * 2 + base at every second byte, respiration i + base, then the values.
inline QByteArray V10ECG(int nECGRate, int nRespRate, uint8_t base, uint8_t hr, uint8_t rr, uint8_t t1,
                         uint8_t t2, uint8_t flags) {
    QByteArray p = BytesOf({3, 0xEE});
    for (int i = 0; i < nECGRate; ++i) p += BytesOf({static_cast<uint8_t>(base + 2 * i), 0xEE});
    for (int i = 0; i < nRespRate; ++i) p += BytesOf({static_cast<uint8_t>(base + i)});
    return p + BytesOf({hr, rr, t1, t2, flags});
}
inline QByteArray V10SpO2(int nPlethRate, uint8_t base, uint8_t spo2, uint8_t pr, uint8_t flags) {
    QByteArray p = BytesOf({4, 0xEE});
    for (int i = 0; i < nPlethRate; ++i) p += BytesOf({static_cast<uint8_t>(base + i)});
    return p + BytesOf({spo2, pr, flags});
}
inline QByteArray V10NIBP(uint16_t sys, uint16_t dia, uint16_t map) {
    return BytesOf({5, 0xEE, sys & 0xFF, sys >> 8, dia & 0xFF, dia >> 8, map & 0xFF, map >> 8});
}

// Version 0x12: the 0x11 head with version 0x12.
inline QByteArray V12Payload(uint8_t nType, uint8_t nConfig, std::initializer_list<QByteArray> packages,
                             uint8_t nNo = 1, uint8_t nBedNo = 3, uint8_t nStatus = 0, uint8_t nEvent = 0) {
    QByteArray p = BytesOf({nNo, 0x12, nType, nConfig, nBedNo, nStatus, nEvent});
    for (const QByteArray& pk : packages) p += pk;
    return p;
}
// ECG samples i + base, an unread byte, the respiration inputs as given, then the values.
inline QByteArray V12ECG(int nECGRate, uint8_t base, const QByteArray& resp, uint8_t hr, uint8_t rr,
                         uint8_t t1, uint8_t t2, uint8_t flags) {
    QByteArray p = BytesOf({2});
    for (int i = 0; i < nECGRate; ++i) p += BytesOf({static_cast<uint8_t>(base + i)});
    p += BytesOf({0xEE});
    return p + resp + BytesOf({hr, rr, t1, t2, flags});
}
inline QByteArray V12SpO2(const QByteArray& pleth, uint8_t spo2, uint8_t pr, uint8_t flags) {
    return BytesOf({3}) + pleth + BytesOf({spo2, pr, flags});
}

}  // namespace testsupport
