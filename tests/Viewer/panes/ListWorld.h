/*
 * Builds a fresh user list, bed and settings for each test and takes them down in a fixed order.
 * SetUp publishes the list through gUserList before the bed is created, and TearDown frees the bed
 * while the list and the settings still exist. The clock, language texts and widget are plain
 * members, so they outlast TearDown.
 */
#pragma once
// A bed of its own with the settings a pane reads, the fake clock, and a back picture shown
// offscreen for a pane to live in.
#include <gtest/gtest.h>

#include <QLocale>
#include <QWidget>
#include <memory>
#include <optional>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/setup/cltUser.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace panetest {

class PaneWorld : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        settings.emplace();
        users = std::make_unique<cltUser>();
        gUserList = users.get();
        bed = std::make_unique<clsDevice>();
        // A live bed, unlike the trace-file bed of PaneBed, with its file stem in the test's data
        // folder.
        bed->Init(7, 0, clsDevice::kLive, true, env.DataDir() + QStringLiteral("/rec7"), QString());
        back.show();
    }
    void TearDown() override {
        // Hidden first, so that panes parented to it are not painted once the bed is gone.
        back.hide();
        bed.reset();
        // The global does not own the list, so it is cleared before users frees the object.
        gUserList = nullptr;
        users.reset();
        settings.reset();
    }
    [[nodiscard]] int32_t Now() const { return mdlFunLib::TickCount(); }

    testsupport::TestEnv env;
    // Optional, so that construction waits until SetUp has set the C locale.
    std::optional<charttest::ChartSettings> settings;
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0))};
    testsupport::ScopedLang lang{{3, "Defaults"},
                                 {10, "Set"},
                                 {125, "No."},
                                 {126, "Text"},
                                 {128, "Time"},
                                 {133, "Kind"},
                                 {134, "Note"},
                                 {357, "ECG"},
                                 {358, "Resp"},
                                 {359, "Pleth"},
                                 {433, "Alarm"},
                                 {434, "Lower"},
                                 {435, "Upper"},
                                 {436, "Delay"},
                                 {437, "Level"},
                                 {438, "On"},
                                 {439, "Off"},
                                 {444, "Parameter"},
                                 {928, "Reset every alarm?"}};
    std::unique_ptr<cltUser> users;
    std::unique_ptr<clsDevice> bed;
    QWidget back;
};

}  // namespace panetest
