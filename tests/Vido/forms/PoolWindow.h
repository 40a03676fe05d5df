#pragma once
// The gateway's window started as Main starts it, in a test's own settings, with a free station
// port and Ethernet port and the shipped English texts; the globals it made are released after.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTabBar>
#include <QTcpServer>
#include <memory>
#include <vector>

#include "Vido/Globals.h"
#include "Vido/SerialLink.h"
#include "Vido/clsAppAttr.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "Vido/clsTovra.h"
#include "Vido/cltEthDev.h"
#include "Vido/forms/frmPool.h"
#include "common/mdlFunLib.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace pooltest {

class PoolWindow : public ::testing::Test {
protected:
    PoolWindow() {
        station = testsupport::StationServer();
        EXPECT_TRUE(station) << "no free station port";
        Save("AppAttr", "nTCPPort", QString::number(station ? station->serverPort() : 3300));
        // The window's Ethernet server listens in the ten ports the setting allows; a free one.
        Save("Ethernet", "nListenPort", QString::number(testsupport::FreeListenPort(5510, 5519)));
    }
    ~PoolWindow() override {
        delete pool;
        delete vido::gEthDevList;
        vido::gEthDevList = nullptr;
        delete vido::gTovraList;
        vido::gTovraList = nullptr;
        mdlFunLib::FreeObject(vido::gAppAttr);
        mdlFunLib::FreeObject(vido::gRS485);
        mdlFunLib::FreeObject(vido::gPMProtocol);
        vido::SetSerialLinkFactory(nullptr);
    }
    static void Save(const char* section, const char* key, const QString& value) {
        mdlFunLib::MySaveSetting("Calvora", section, key, value);
    }
    static QString Read(const char* section, const char* key) {
        return mdlFunLib::MyGetSetting("Calvora", section, key, "missing");
    }
    // The settings and protocol objects Main creates before the window.
    static void MakeGlobals() {
        vido::gAppAttr = new vido::clsAppAttr();
        vido::gRS485 = new vido::clsRS485();
        vido::gPMProtocol = new vido::clsPMProtocol();
    }
    void Start() {
        MakeGlobals();
        pool = new vido::frmPool();
        clock.SetStep(1);  // the start waits for the wall clock's second to change
        pool->Form_Init();
        clock.SetStep(0);
    }
    void Second() {
        clock.AdvanceMs(1000);
        pool->TaskRun();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    [[nodiscard]] QStringList TabTexts() const {
        QStringList t;
        for (int i = 0; i < pool->Tabs()->count(); ++i) t << pool->Tabs()->tabText(i);
        return t;
    }

    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    // The shipped English texts, so the lists show their headings.
    testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    std::unique_ptr<QTcpServer> station;
    vido::frmPool* pool = nullptr;
    std::vector<QString> calls;
};

}  // namespace pooltest
