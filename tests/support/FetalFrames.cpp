/*
 * Builds test messages from the inside out: the package functions return byte strings that open
 * with their package number (1 to 5), V11Payload joins them behind its head, Inner frames a
 * payload, and Outer wraps one or more inner frames. Nothing is checked on the way, so a test can
 * also build inconsistent messages.
 */
#include "tests/support/FetalFrames.h"

#include "common/LinkFrame.h"
#include "common/vb/Bytes.h"

namespace testsupport {

// The head's byte order differs from the parameter order: nNo comes first, then the version, then
// type and configuration. nConfig is written as given, not derived from the packages, so the
// caller has to keep the two in step.
QByteArray V11Payload(uint8_t nType, uint8_t nConfig, std::initializer_list<QByteArray> packages, uint8_t nNo,
                      uint8_t nBedNo, uint8_t nStatus, uint8_t nEvent) {
    QByteArray p;
    for (const uint8_t b : {nNo, uint8_t{0x11}, nType, nConfig, nBedNo, nStatus, nEvent})
        p.append(static_cast<char>(b));
    for (const QByteArray& pk : packages) p += pk;
    return p;
}

QByteArray FMAPPackage(uint8_t us1, uint8_t us2, uint8_t toco, uint8_t afm, uint8_t flags) {
    QByteArray p;
    for (const uint8_t b : {uint8_t{1}, us1, us2, toco, afm, flags}) p.append(static_cast<char>(b));
    return p;
}

QByteArray ECGPackage(int nECGRate, int nRespRate, uint8_t base, uint8_t hr, uint8_t rr, uint8_t t1,
                      uint8_t t2, uint8_t flags) {
    QByteArray p(1, '\x02');
    for (int i = 0; i < nECGRate; ++i) {
        // Samples wrap at 256: base 250 gives 250, 252, 254, 0. With the marker byte after each,
        // the package is 1 + 2 * nECGRate + nRespRate + 5 bytes long.
        p.append(static_cast<char>(static_cast<uint8_t>(base + 2 * i)));
        p.append('\xEE');
    }
    for (int i = 0; i < nRespRate; ++i) p.append(static_cast<char>(static_cast<uint8_t>(base + i)));
    for (const uint8_t b : {hr, rr, t1, t2, flags}) p.append(static_cast<char>(b));
    return p;
}

QByteArray SpO2Package(int nPlethRate, uint8_t base, uint8_t spo2, uint8_t pr, uint8_t flags) {
    QByteArray p(1, '\x03');
    for (int i = 0; i < nPlethRate; ++i) p.append(static_cast<char>(static_cast<uint8_t>(base + i)));
    for (const uint8_t b : {spo2, pr, flags}) p.append(static_cast<char>(b));
    return p;
}

QByteArray NIBPPackage(uint16_t sys, uint16_t dia, uint16_t map) {
    QByteArray p(1, '\x04');
    // The writer appends to p behind the package number, and the three values go in as 16-bit
    // numbers, unlike the single-byte values of the other packages.
    vb::ByteWriter w(p);
    w.U16(sys);
    w.U16(dia);
    w.U16(map);
    return p;
}

QByteArray FMIPPackage(uint8_t decg, uint8_t iup, uint8_t flags) {
    QByteArray p;
    for (const uint8_t b : {uint8_t{5}, decg, iup, flags}) p.append(static_cast<char>(b));
    return p;
}

QByteArray Inner(const QByteArray& payload, int nStyle, uint8_t nDevNo) {
    return linkframe::Frame(nStyle, vb::AsSpan(payload), nDevNo);
}

// Expects bytes that are already framed; several Inner results are concatenated by the caller
// first.
QByteArray Outer(const QByteArray& innerFrames, uint8_t nDevNo) {
    return linkframe::Frame(linkframe::kStyleOuter, vb::AsSpan(innerFrames), nDevNo);
}

}  // namespace testsupport
