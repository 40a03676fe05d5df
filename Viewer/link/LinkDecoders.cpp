/*
 * Routes bed payloads to the global fetal or maternal decoder and wraps the answer in a
 * DecodeResult; a decoder that does not exist gives a failure text instead. InitDecoders creates
 * and registers the objects, and OverDecoders, which owns their deletion, must run after the last
 * decode.
 */
#include "Viewer/link/LinkDecoders.h"

#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/clsPMProtocol.h"
#include "Viewer/link/clsRS485.h"

namespace livelink {

namespace {

Decoders* g_port = nullptr;

bed::DecodeResult NoFetalDecoder() {
    return {false, QStringLiteral("Fetal-monitor decoder not available")};
}

bed::DecodeResult NoMaternalDecoder() {
    return {false, QStringLiteral("Maternal-monitor decoder not available")};
}

}  // namespace

bed::DecodeResult Decoders::FetalInit(clsDevice& device, vb::ByteSpan payload) {
    if (gRS485 == nullptr) return NoFetalDecoder();
    return {gRS485->InitDevice(device, payload), QString()};
}

bed::DecodeResult Decoders::FetalDecode(clsDevice& device, vb::ByteSpan payload) {
    if (gRS485 == nullptr) return NoFetalDecoder();
    return {gRS485->Decode(device, payload), QString()};
}

bed::DecodeResult Decoders::MaternalInit(clsDevice& device) {
    if (gPMProtocol == nullptr) return NoMaternalDecoder();
    return {gPMProtocol->InitDevice(device), QString()};
}

bed::DecodeResult Decoders::MaternalDecode(clsDevice& device, vb::ByteSpan payload) {
    if (gPMProtocol == nullptr) return NoMaternalDecoder();
    bed::DecodeResult r;
    r.bOK = gPMProtocol->Decode(device, payload, &r.sFailure);
    return r;
}

void InitDecoders() {
    // Existing objects are kept, so a repeated call only registers the port again.
    if (gRS485 == nullptr) gRS485 = new clsRS485();
    if (gPMProtocol == nullptr) gPMProtocol = new clsPMProtocol();
    if (g_port == nullptr) g_port = new Decoders();
    bed::SetDecoderPort(g_port);
}

void OverDecoders() {
    // Unregistered before the delete, so that no bed reaches a deleted port; a port registered by
    // other code stays.
    if (bed::GetDecoderPort() == g_port) bed::SetDecoderPort(nullptr);
    delete g_port;
    g_port = nullptr;
    delete gRS485;
    gRS485 = nullptr;
    delete gPMProtocol;
    gPMProtocol = nullptr;
}

}  // namespace livelink
