#pragma once
// The link library's side of the bed's decoder port: fetal payloads go to gRS485, maternal ones to
// the maternal-monitor decoder. The start-up registers one instance with bed::SetDecoderPort.
#include "Viewer/bed/BedPorts.h"

namespace livelink {

class Decoders final : public bed::DecoderPort {
public:
    bed::DecodeResult FetalInit(clsDevice& device, vb::ByteSpan payload) override;
    bed::DecodeResult FetalDecode(clsDevice& device, vb::ByteSpan payload) override;
    bed::DecodeResult MaternalInit(clsDevice& device) override;
    bed::DecodeResult MaternalDecode(clsDevice& device, vb::ByteSpan payload) override;
};

// Creates gRS485 and registers a decoder port for the beds; Over undoes it. For the start-up and
// for tests and tools that decode outside the program.
void InitDecoders();
void OverDecoders();

}  // namespace livelink
