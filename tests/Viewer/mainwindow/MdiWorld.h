#pragma once
// A main window over a real bed collection: the settings objects, the application object, a user
// list, the live bed 255 (its files in the test's program folder), a gateway link on ports found at
// run time and a fake clock. Open() loads, shows and initialises the window offscreen.
#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <memory>
#include <optional>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/link/clsHost.h"
#include "Viewer/mainwindow/frmMDI.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "tests/Viewer/bed/RecordingFill.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace mditest {

// A link port P with P .. P + 3 free on loopback now.
inline int FreeLinkPort() {
    for (int k = 0; k < 200; ++k) {
        const auto p = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(40000));
        QTcpServer tcp;
        QUdpSocket u1, u2, u3;
        if (tcp.listen(QHostAddress::LocalHost, p) && u1.bind(QHostAddress::LocalHost, p + 1) &&
            u2.bind(QHostAddress::LocalHost, p + 2) && u3.bind(QHostAddress::LocalHost, p + 3))
            return p;
    }
    return 0;
}

class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        gAppEx = &app;
        app.sProductName = QStringLiteral("Calvora");
        app.sComputerName = QStringLiteral("ward-3");
        settings.emplace();
        gAppAttr->nTCPPort = FreeLinkPort();
        users = std::make_unique<cltUser>();
        gUserList = users.get();
        gDeviceList = new cltDevice();
        gHostList = new cltHost();
    }
    ~MainWindow() override {
        mdi.reset();
        delete gHostList;
        gHostList = nullptr;
        delete gDeviceList;
        gDeviceList = nullptr;
        gUserList = nullptr;
        users.reset();
        settings.reset();
        gAppEx = nullptr;
    }
    // Loads, shows and initialises the window; the wait for the next second runs on the fake clock.
    void Open() {
        mdi = std::make_unique<frmMDI>();
        mdi->SetMainOver([this] { ++mainOvers; });
        mdi->show();
        mdi->Form_Init([this] { clock.AdvanceMs(100); });
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            clock.AdvanceMs(100);
            mdi->TaskRun();
        }
    }
    // The live bed starts with a recording left from an earlier run, so it waits to be archived.
    void LiveBedWithData() {
        const QString stem = env.ProgramDir() + QStringLiteral("/old");
        {
            clsDevice rec;
            rec.Init(7, 0, clsDevice::kArchive, true, stem, QString());
            bedtest::FillRecording(rec, 100, vb::MakeDate(2026, 3, 14, 8, 0, 0));
            ASSERT_TRUE(rec.SaveFile());
        }
        ASSERT_TRUE(
            QFile::copy(stem + QStringLiteral(".trc"), env.ProgramDir() + QStringLiteral("/dev255.trc")));
        delete gDeviceList;
        gDeviceList = new cltDevice();
        ASSERT_TRUE(gDeviceList->CheckWaitArchive());
    }
    [[nodiscard]] clsDevice* Live() const { return gDeviceList->Item("Dev255"); }

    testsupport::TestEnv env{true};
    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0, 450)), 5000};
    testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    clsAppEx app;
    std::optional<charttest::ChartSettings> settings;
    std::unique_ptr<cltUser> users;
    std::unique_ptr<frmMDI> mdi;
    int mainOvers = 0;
};

}  // namespace mditest
