#pragma once
// What the alarm tests share: a fake clock, the alarm settings and value descriptors as the start-up
// builds them, a few language texts, a silence switch and an alarm sound that record what they
// were asked.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace bedtest {

struct FakePlayer final : AlarmSoundPlayer {
    struct Played {
        QString sFile;
        int32_t nVolume;
    };
    void Play(const QString& sFile, int32_t nVolume) override { played->push_back({sFile, nVolume}); }
    std::shared_ptr<std::vector<Played>> played = std::make_shared<std::vector<Played>>();
};

struct FakeSilence final : bed::SilencePort {
    void BreakSilence() override { ++breaks; }
    int breaks = 0;
};

class AlarmWorld : public ::testing::Test {
protected:
    AlarmWorld()
        : lang({{12, "Off"},
                {390, "FHR1 high"},
                {391, "FHR1 low"},
                {412, "US1 cable off"},
                {430, "Phys"},
                {431, "Tech"},
                {436, "Delay"},
                {440, "Low"},
                {441, "Medium"},
                {442, "High"}}) {
        mdlDefine::LoadAlarmSetting();
        gBioValueList = new cltBioValue();
        auto player = std::make_unique<FakePlayer>();
        played = player->played;
        gAlarmSound = new clsAlarmSound(std::move(player));
        gAlarmSound->Start(QStringLiteral("/snd"));
        bed::SetSilencePort(&silence);
    }
    ~AlarmWorld() override {
        bed::SetSilencePort(nullptr);
        delete gAlarmSound;
        gAlarmSound = nullptr;
        delete gBioValueList;
        gBioValueList = nullptr;
        mdlDefine::FreeAlarmSetting();
    }
    // One second passes on both the millisecond clock and the wall clock.
    void Second() { clock.AdvanceMs(1000); }

    testsupport::TestEnv env;
    testsupport::ScopedLang lang;
    testsupport::FakeClock clock;
    FakeSilence silence;
    std::shared_ptr<std::vector<FakePlayer::Played>> played;
};

}  // namespace bedtest
