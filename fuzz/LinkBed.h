#pragma once
// What the link harnesses share: the alarm settings and decoders as the start-up builds them and
// one live bed 255 whose files live in the harness folder.
#include <memory>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/link/LinkDecoders.h"
#include "common/platform/Ports.h"
#include "fuzz/FuzzEnv.h"

namespace fuzz {

// The debug switch of the application object, set by a harness from its input.
struct DebugSwitch final : platform::AppPort {
    [[nodiscard]] int DebugLevel() const override { return debug; }
    void LogEvent(const QString&, const QString&, const QString&) override {}
    void Over() override {}
    int debug = 0;
};

inline clsDevice& LinkBed() {
    static clsDevice* bed = [] {
        const Env& env = Env::Get();
        mdlDefine::LoadAlarmSetting();
        livelink::InitDecoders();
        auto* b = new clsDevice();
        b->Init(255, 0, clsDevice::kLive, false, env.Dir() + QStringLiteral("/prog/dev255"), QString());
        b->StartMonitor();
        return b;
    }();
    return *bed;
}

}  // namespace fuzz
