#pragma once
// What the link tests share: the alarm world of the bed tests, the decoders registered, a live bed
// 255 that monitors, and helpers that hand it frames.
#include <QByteArray>
#include <QString>
#include <memory>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/LinkDecoders.h"
#include "common/mdlDefine.h"
#include "common/vb/Bytes.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/support/FetalFrames.h"

namespace linktest {

// Type 101 with every module: fetal AP and IP, maternal ECG, SpO2 and NIBP.
inline constexpr uint8_t kType = 101;
inline constexpr uint8_t kAll = 0x1F;

// One second of a fetal monitor as the gateway sends it (US1, US2 and TOCO transducers connected).
inline QByteArray GatewaySecond(uint8_t us1, uint8_t us2 = 255, uint8_t toco = 20) {
    return testsupport::Outer(testsupport::Inner(
        testsupport::V11Payload(kType, kAll, {testsupport::FMAPPackage(us1, us2, toco, 0, 0x70)})));
}

class LinkWorld : public bedtest::AlarmWorld {
protected:
    LinkWorld() {
        livelink::InitDecoders();
        bed = std::make_unique<clsDevice>();
        bed->Init(255, 0, clsDevice::kLive, true, env.ProgramDir() + QStringLiteral("/dev255"), QString());
        bed->StartMonitor();
    }
    ~LinkWorld() override {
        bed.reset();
        livelink::OverDecoders();
    }
    // One outer payload (a run of inner frames) as the bed's dispatch gets it; a second passes after.
    bool Second(const QByteArray& inners) {
        const bool b = bed->Decode(vb::AsSpan(inners), 0, static_cast<int32_t>(inners.size()) - 1);
        clock.AdvanceMs(1000);
        return b;
    }
    // Identifies the monitor with a version-0x11 head and links the bed.
    void Identify(uint8_t nConfig = kAll, uint8_t nType = kType) {
        ASSERT_TRUE(Second(testsupport::Inner(testsupport::V11Payload(nType, nConfig, {}))));
        ASSERT_TRUE(bed->bLinked);
    }
    // The newest entry of the bed's message ring.
    [[nodiscard]] QString LastMsg() const {
        return bed->DevMsg.Count == 0 ? QString() : bed->DevMsg.Entry(bed->DevMsg.nWP() - 1).sNote;
    }
    [[nodiscard]] QString LastSource() const {
        return bed->DevMsg.Count == 0 ? QString() : bed->DevMsg.Entry(bed->DevMsg.nWP() - 1).sSource;
    }

    std::unique_ptr<clsDevice> bed;
};

}  // namespace linktest
