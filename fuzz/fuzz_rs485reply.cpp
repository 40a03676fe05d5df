// The RS485 bus master's reading of a monitor's replies: attach heads and require replies of any
// bytes, second after second on a fake port. Whatever is forwarded is one well-formed inner frame
// of the length the identified monitor replies with.
#include "Vido/cltRS485Dev.h"
#include "fuzz/SerialFuzz.h"

// Each read is the answer to the order of one bus second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::SerialRig r;
    vido::cltRS485Dev bus(r.rs485, r.attr);
    bus.nRequireInterval = 0;
    bus.nTavolinBWaitForCloseRTS = 0;
    const vido::clsDevice& dev = *bus.Item(1);
    bus.SendData = [&dev](uint8_t, const QByteArray& buf, int32_t n) {
        fuzz::CheckForwarded(buf, n, dev.nRequireLen);
    };
    vido::RS485_TaskInit(bus, r.port, r.timer);
    fuzz::ForEachRead(data, size, [&](const QByteArray& reply) {
        r.clock.AdvanceMs(1000);
        bus.nSysMainLoopStart = mdlFunLib::TickAdd(mdlFunLib::TickCount(), -1000);
        bus.MainLoop_RequireStart();
        r.port.Feed(reply);
        for (int i = 0; i < 2 && bus.nCallState() != 0; ++i) r.timer.Fire();
    });
    vido::RS485_TaskOver(r.port, r.timer);
    fuzz::Env::Get().ClearLog();
    return 0;
}
