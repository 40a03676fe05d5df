#pragma once
// What the probes that run a bed share: the alarm globals as the start-up builds them.
#include <QTemporaryDir>
#include <memory>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "common/platform/Paths.h"
#include "tests/tools/probe.h"

namespace probe {

// Plays nothing: the probe reports the levels asked for.
struct SilentPlayer final : AlarmSoundPlayer {
    void Play(const QString&, int32_t) override {}
};

// The globals the alarms read, built as the start-up builds them and released afterwards.
struct AlarmGlobals {
    // The constants and the language table are the probe's program environment.
    AlarmGlobals() {
        mdlDefine::LoadAlarmSetting();
        gBioValueList = new cltBioValue();
        gAlarmSound = new clsAlarmSound(std::make_unique<SilentPlayer>());
        gAlarmSound->Start(platform::ProgramFolder());
    }
    ~AlarmGlobals() {
        delete gAlarmSound;
        gAlarmSound = nullptr;
        delete gBioValueList;
        gBioValueList = nullptr;
        mdlDefine::FreeAlarmSetting();
    }
    AlarmGlobals(const AlarmGlobals&) = delete;
    AlarmGlobals& operator=(const AlarmGlobals&) = delete;
};

// The bed's own files and log go to a temporary folder, which is the program folder meanwhile.
class BedFolder {
public:
    BedFolder() : m_sProgramFolder(platform::ProgramFolder()) {
        if (!m_dir.isValid()) throw Error("no temporary folder");
        platform::SetProgramFolder(m_dir.path());
    }
    ~BedFolder() { platform::SetProgramFolder(m_sProgramFolder); }
    BedFolder(const BedFolder&) = delete;
    BedFolder& operator=(const BedFolder&) = delete;
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_sProgramFolder;
};

}  // namespace probe
