// Fetal-monitor payloads: the input identifies the monitor and is then decoded as a payload of the
// version its byte 1 names (0x11 when it names none) for the monitor its head names (with the
// debug key list on for odd first bytes).
#include "Viewer/link/clsRS485.h"
#include "common/LinkFrame.h"
#include "common/platform/Ports.h"
#include "fuzz/LinkBed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clsDevice& bed = fuzz::LinkBed();
    static fuzz::DebugSwitch app;
    platform::SetAppPort(&app);
    app.debug = size > 0 ? data[0] & 1 : 0;
    const vb::ByteSpan in(data, size);
    bed.bInitDevice = false;
    const bool bIdentified = gRS485->InitDevice(bed, in);
    // A monitor is identified only with a known version and at least one module.
    FUZZ_CHECK(!bIdentified ||
               (fetalproto::KnownVersion(bed.nProtocolVer) && bed.nConfig != 0 && bed.bInitDevice));
    // Then the same bytes as a payload of the monitor its head names (version 0x10 names its type in
    // the Info package that opens the payload).
    if (size >= 4) {
        bed.nProtocolVer = fetalproto::KnownVersion(data[1]) ? data[1] : fetalproto::kV11;
        bed.nMonitorType = bed.nProtocolVer == fetalproto::kV10 && size > 4 ? data[4] : data[2];
        bed.nConfig = data[3];
        bed.GetConfig();
        const int32_t nKeys = bed.DevInfo.Count();
        (void)gRS485->Decode(bed, in);
        // Keys are set, never added twice: the list stays within the head's and packages' keys.
        FUZZ_CHECK(bed.DevInfo.Count() <= (app.debug != 0 ? 11 + 9 + 8 + 3 + 3 + 8 : nKeys));
    }
    platform::SetAppPort(nullptr);
    fuzz::Env::Get().ClearLog();
    return 0;
}
