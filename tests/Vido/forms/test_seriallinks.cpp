// The serial side as the gateway's window drives it: the link made for each protocol setting, its
// start on the port, the bus second it runs when the main loop's second is due, its loop text, and
// the device dialog opened from the bus list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>

#include "Vido/Globals.h"
#include "Vido/SerialLink.h"
#include "Vido/clsAppAttr.h"
#include "Vido/clsDevice.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "Vido/clsTovra.h"
#include "Vido/cltEthDev.h"
#include "Vido/forms/SerialLinks.h"
#include "Vido/forms/frmPool.h"
#include "common/mdlFunLib.h"
#include "tests/Vido/SerialFixture.h"
#include "tests/Vido/forms/PoolWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

const QByteArray kAttach = QByteArray::fromHex("FFFFFC00FA");
const QByteArray kRequire = QByteArray::fromHex("FFFFFD00FB");
const QByteArray kLeaveDownload = QByteArray::fromHex("FFFFF101F0");

class SerialLinks : public pooltest::PoolWindow {
protected:
    SerialLinks() {
        Save("AppAttr", "nCommPort", "1");  // a fixed port: the fake is the only one there is
        clock.SetStep(1);                   // every reading moves the clock, so the port test's waits end
    }
    // The factory as Main registers it, with this test's port and timer.
    [[nodiscard]] vido::SerialLinkFactory Factory() {
        return vido::SerialLinks([this] {
            auto comm = std::make_unique<testsupport::FakeSerialPort>();
            auto tmr = std::make_unique<testsupport::FakeLinkTimer>();
            port = comm.get();
            timer = tmr.get();
            return vido::SerialControls{std::move(comm), std::move(tmr)};
        });
    }
    // The window as Main starts it, on the bus or the single-port link.
    void StartWindow(const char* protocol) {
        Save("AppAttr", "nCommProtocol", protocol);
        vido::SetSerialLinkFactory(Factory());
        Start();
        clock.SetStep(1);  // the bus's pauses between orders read the clock until it moves
    }
    void Second() {
        port->written.clear();
        PoolWindow::Second();
    }

    testsupport::FakeSerialPort* port = nullptr;
    testsupport::FakeLinkTimer* timer = nullptr;
};

TEST_F(SerialLinks, TheProtocolSettingChoosesTheBusOrTheSinglePortLink) {
    EXPECT_EQ(Factory()(1, nullptr), nullptr);  // no settings objects yet: no link
    MakeGlobals();
    for (const int32_t protocol : {1, 0}) {
        SCOPED_TRACE(protocol);
        std::unique_ptr<vido::SerialLink> link = Factory()(protocol, nullptr);
        ASSERT_TRUE(link);
        link->TaskInit();
        ASSERT_TRUE(port->open);
        EXPECT_EQ(port->settings, "57600,N,8,1");
        ASSERT_EQ(link->Count(), 1);
        EXPECT_EQ(link->Item(1)->nDeviceNo, 255);
        if (protocol == 1) {
            // The bus waits for the main loop's second before its first order.
            EXPECT_TRUE(port->written.empty());
            link->MainLoopStart(mdlFunLib::TickAdd(mdlFunLib::TickCount(), -1000));
            link->SecondWork();
            ASSERT_EQ(port->written.size(), 1u);
            EXPECT_EQ(port->written[0], kAttach);
            EXPECT_EQ(port->rthreshold, 7);
        } else {
            // The single-port link starts on its own: the monitor leaves its download mode, the
            // 10 ms timer runs, and a main-loop second sends nothing.
            ASSERT_EQ(port->written.size(), 1u);
            EXPECT_EQ(port->written[0], kLeaveDownload);
            EXPECT_EQ(timer->interval, 10);
            link->SecondWork();
            EXPECT_EQ(port->written.size(), 1u);
        }
        link->TaskOver();
        EXPECT_FALSE(port->open);
        EXPECT_FALSE(timer->Running());
        EXPECT_FALSE(port->OnComm);
        EXPECT_FALSE(timer->OnTimer);
    }
}

TEST_F(SerialLinks, EveryDueSecondRunsTheBusAndTheListShowsItsMonitor) {
    Save("AppAttr", "nShow485Loop", "1");
    Save("Main", "nVisible", "1");
    StartWindow("1");
    pool->resize(1000, 600);
    ASSERT_TRUE(pool->Serial());
    ASSERT_TRUE(port && port->open);
    ASSERT_EQ(pool->lsvRS485DevStat()->topLevelItemCount(), 1);
    Second();
    ASSERT_EQ(port->written.size(), 1u);
    EXPECT_EQ(port->written[0], kAttach);
    port->Feed(serialtest::Head(0x11, 21, 1));
    vido::clsDevice& dev = *pool->Serial()->Item(1);
    ASSERT_TRUE(dev.bLinked) << serialtest::Notes(dev.DevMsg).join('\n').toStdString();
    // The bus writes its timing figures into the caption after each of its seconds.
    EXPECT_TRUE(pool->windowTitle().contains(", ")) << pool->windowTitle().toStdString();

    Second();
    ASSERT_EQ(port->written.size(), 1u);
    EXPECT_EQ(port->written[0], kRequire);
    port->Feed(serialtest::Reply(serialtest::Head(0x11, 21, 1, 3), port->rthreshold));
    EXPECT_EQ(dev.nRequireSuccess, 1);
    // Each second the window takes the order log of the second before: only this second's stays.
    Second();
    EXPECT_EQ(port->written.size(), 1u);
    EXPECT_EQ(pool->Serial()->TakeLoopText().count(QStringLiteral("\r\n")), 1);
    const QTreeWidgetItem* row = pool->lsvRS485DevStat()->topLevelItem(0);
    EXPECT_EQ(row->text(3), dev.GetProtocol());
    pool->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(pool->grab().save(QDir::currentPath() + "/vido-window-rs485-bus.png"));

    // Close: the bus is stopped and released with its port before the window goes.
    pool->close();
    pool->close();
    EXPECT_EQ(pool->Serial(), nullptr);
}

TEST_F(SerialLinks, ADoubleClickOnABusRowOpensThatMonitorsConfiguration) {
    StartWindow("1");
    QTreeWidget* lsv = pool->lsvRS485DevStat();
    ASSERT_EQ(lsv->topLevelItemCount(), 1);
    EXPECT_EQ(pool->RS485RowDevice(lsv->topLevelItem(0)), pool->Serial()->Item(1));
    QString title;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            static_cast<QDialog*>(w)->reject();
        }
    });
    emit lsv->itemDoubleClicked(lsv->topLevelItem(0), 0);
    EXPECT_TRUE(title.endsWith(" : Dev255")) << title.toStdString();
}

TEST_F(SerialLinks, TheSinglePortLinkHasNoRowsToConfigure) {
    StartWindow("0");
    ASSERT_TRUE(port && port->open);
    EXPECT_EQ(port->written.front(), kLeaveDownload);
    EXPECT_EQ(pool->lsvCalvoraDevStat()->topLevelItemCount(), 1);
    EXPECT_EQ(pool->RS485RowDevice(pool->lsvCalvoraDevStat()->topLevelItem(0)), nullptr);
}

}  // namespace
