// Closing the gateway through the process id it stored: only the process that runs the gateway is
// asked, once, and the stored id is cleared either way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Viewer/framework/mdlApp.h"
#include "common/funlib/Settings.h"
#include "common/platform/Instance.h"
#include "common/platform/WindowTitles.h"
#include "tests/support/TestEnv.h"

namespace {

QString StoredId() {
    return mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "missing");
}

class ClosePool : public ::testing::Test {
protected:
    ClosePool() {
        QObject::connect(&window, &platform::TitledWindow::closeRequested, [this] { ++closes; });
    }
    // Lets a request that was sent arrive (a short, bounded wait on real local sockets).
    void Settle() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    void StoreId(qint64 id) { mdlFunLib::MySaveSetting("Calvora", "Vido", "hWnd", QString::number(id)); }

    testsupport::TestEnv env;
    platform::TitledWindow window{"vade V1.0"};
    int closes = 0;
};

TEST_F(ClosePool, AsksTheRunningGatewayOnceAndClearsTheId) {
    platform::InstanceLock lock(mdlApp::kPoolProgram);
    ASSERT_EQ(lock.TryLock(), platform::InstanceLock::Result::Acquired);
    StoreId(QCoreApplication::applicationPid());
    mdlApp::ClosePool();
    EXPECT_EQ(StoredId(), "0");
    mdlApp::ClosePool();
    Settle();
    EXPECT_EQ(closes, 1);
}

TEST_F(ClosePool, SendsNothingToAProcessThatIsNotTheGateway) {
    // The id is this process, but this process does not run the gateway (no instance lock).
    StoreId(QCoreApplication::applicationPid());
    mdlApp::ClosePool();
    EXPECT_EQ(StoredId(), "0");
    // With the gateway running under another id, the stale one is still nobody to ask.
    platform::InstanceLock lock(mdlApp::kPoolProgram);
    ASSERT_EQ(lock.TryLock(), platform::InstanceLock::Result::Acquired);
    StoreId(QCoreApplication::applicationPid() + 1);
    mdlApp::ClosePool();
    EXPECT_EQ(StoredId(), "0");
    Settle();
    EXPECT_EQ(closes, 0);
}

TEST_F(ClosePool, WithNoIdStoredWritesNothing) {
    mdlApp::ClosePool();
    EXPECT_EQ(StoredId(), "missing");
    mdlFunLib::MySaveSetting("Calvora", "Vido", "hWnd", "0");
    mdlApp::ClosePool();
    EXPECT_EQ(StoredId(), "0");
    Settle();
    EXPECT_EQ(closes, 0);
}

}  // namespace
