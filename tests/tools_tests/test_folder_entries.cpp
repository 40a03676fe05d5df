// What stands in the program folder under a name the viewer reads at its start is read only when it
// is a file: a named pipe at the live bed's settings file neither holds the start nor the end. The
// real programs: the viewer offscreen with the gateway it starts, ended by the system's request.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QFile>
#include <QProcess>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "tests/support/EventWait.h"
#include "tests/support/TestEnv.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace {

TEST(ProgramFolderEntries, ANamedPipeAtTheLiveBedsSettingsFileHoldsNeitherTheStartNorTheEnd) {
    testsupport::TestEnv env(true);
    const QString calvora = toolstest::ProgramCopy(env, QStringLiteral("Calvora"));
    ASSERT_FALSE(calvora.isEmpty());
    toolstest::EndsItsGateway gateway;
    mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    const QString pipe = env.ProgramDir() + QStringLiteral("/dev255.cfg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    QProcess viewer;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("CALVORA_MSGBOX_STDERR"), QStringLiteral("1"));
    viewer.setProcessEnvironment(e);
    viewer.start(calvora, {});
    ASSERT_TRUE(viewer.waitForStarted(60000));
    const toolstest::KillsOnFailure killsViewer{viewer};

    // The start goes through to the main window.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return !platform::FindWindowByTitle(QStringLiteral("Calvora V")).isEmpty() ||
                   viewer.state() != QProcess::Running;
        },
        60000))
        << "the start is held";
    ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
    gateway.Note();
    // The system's end request is acted on at once.
    ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return viewer.state() == QProcess::NotRunning; }, 15000))
        << "the viewer did not end within 15 s of the request";
    EXPECT_EQ(viewer.exitCode(), 0);
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return toolstest::RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz")).empty(); }, 10000))
        << "the gateway is left running";
    // The pipe stays as it was, unread, and is told once for what it is.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(log.readAll()).count(pipe + QStringLiteral(" is a named pipe, not a file")),
              1);
}

}  // namespace
