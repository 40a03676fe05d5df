#include "Viewer/link/LinkDecoders.h"

#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/clsRS485.h"

namespace livelink {

namespace {

Decoders* g_port = nullptr;

bed::DecodeResult NoFetalDecoder() {
    return {false, QStringLiteral("Fetal-monitor decoder not available")};
}

// Maternal monitors are not decoded yet: every maternal payload is a bad second with one line in
// the bed's message ring, and the bed never links to such a monitor.
bed::DecodeResult MaternalNotSupported(clsDevice& device) {
    device.DevMsg.Add(QStringLiteral("Device%1:clsPMProtocol").arg(device.nDeviceNo),
                      QStringLiteral("Maternal-monitor protocol not supported"));
    return {false, QString()};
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
    return MaternalNotSupported(device);
}

bed::DecodeResult Decoders::MaternalDecode(clsDevice& device, vb::ByteSpan payload) {
    (void)payload;
    return MaternalNotSupported(device);
}

void InitDecoders() {
    if (gRS485 == nullptr) gRS485 = new clsRS485();
    if (g_port == nullptr) g_port = new Decoders();
    bed::SetDecoderPort(g_port);
}

void OverDecoders() {
    if (bed::GetDecoderPort() == g_port) bed::SetDecoderPort(nullptr);
    delete g_port;
    g_port = nullptr;
    delete gRS485;
    gRS485 = nullptr;
}

}  // namespace livelink
