#pragma once
// Builders of what the gateway sends the viewer: fetal-monitor payloads of version 0x11 with their
// packages, inner frames around payloads and outer frames around runs of inner frames.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>

namespace testsupport {

// The 7-byte head of a version-0x11 payload followed by the packages.
[[nodiscard]] QByteArray V11Payload(uint8_t nType, uint8_t nConfig,
                                    std::initializer_list<QByteArray> packages, uint8_t nNo = 1,
                                    uint8_t nBedNo = 3, uint8_t nStatus = 0, uint8_t nEvent = 0);
[[nodiscard]] QByteArray FMAPPackage(uint8_t us1, uint8_t us2, uint8_t toco, uint8_t afm, uint8_t flags);
// ECG samples i * 2 + base (the second byte of each pair 0xEE), respiration i + base, then the values.
[[nodiscard]] QByteArray ECGPackage(int nECGRate, int nRespRate, uint8_t base, uint8_t hr, uint8_t rr,
                                    uint8_t t1, uint8_t t2, uint8_t flags);
[[nodiscard]] QByteArray SpO2Package(int nPlethRate, uint8_t base, uint8_t spo2, uint8_t pr, uint8_t flags);
[[nodiscard]] QByteArray NIBPPackage(uint16_t sys, uint16_t dia, uint16_t map);
[[nodiscard]] QByteArray FMIPPackage(uint8_t decg, uint8_t iup, uint8_t flags);

// An inner frame (style 200 unless given) for device 255 unless given.
[[nodiscard]] QByteArray Inner(const QByteArray& payload, int nStyle = 200, uint8_t nDevNo = 255);
// An outer frame (style 0) around the concatenated inner frames.
[[nodiscard]] QByteArray Outer(const QByteArray& innerFrames, uint8_t nDevNo = 255);

}  // namespace testsupport
