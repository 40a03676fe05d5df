// What stands in the program folder under a name the viewer reads at its start is read only when it
// is a file: a named pipe at the live bed's settings file neither holds the start nor the end. The
// real programs: the viewer offscreen with the gateway it starts, ended by the system's request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <cerrno>
#include <unistd.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <iterator>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/platform/Instance.h"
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

// Whatever stands at the name of a lock the programs take, at their start and while they run (the
// viewer's and the gateway's instance locks in the runtime folder, the settings store's lock beside
// its file): both programs start, the viewer's main window comes, and the system's end request ends
// both within seconds. What is no lock of theirs goes aside and is told; an empty lock (a crash
// between its create and its write) is taken over. Each kind stands at each name in one of the runs.
TEST(ProgramFolderEntries, NothingAtALocksNameHoldsTheViewerOrItsGateway) {
    const auto oldEmpty = [](const QString& s) {
        QFile f(s);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.close();
        const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(s).constData(), times, 0) == 0;
    };
    const struct Kind {
        const char* name;
        std::function<bool(const QString&)> plant;
    } kinds[] = {
        {"a named pipe",
         [](const QString& s) { return ::mkfifo(QFile::encodeName(s).constData(), 0600) == 0; }},
        {"a folder", [](const QString& s) { return QDir().mkdir(s); }},
        {"a link to a named pipe",
         [](const QString& s) {
             // Planted again after a try that found the name taken: the pipe may stand already.
             const QString p = s + ".target";
             return (::mkfifo(QFile::encodeName(p).constData(), 0600) == 0 || errno == EEXIST) &&
                    QFile::link(p, s);
         }},
        {"a link to nothing", [](const QString& s) { return QFile::link(s + ".nowhere", s); }},
        {"an empty file", oldEmpty},
    };
    constexpr int kKinds = static_cast<int>(std::size(kinds));
    for (int run = 0; run < kKinds; ++run) {
        testsupport::TestEnv env(true);
        const QString calvora = toolstest::ProgramCopy(env, QStringLiteral("Calvora"));
        ASSERT_FALSE(calvora.isEmpty());
        toolstest::EndsItsGateway gateway;
        mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
        const QString sRuntime = platform::RuntimeFolder();
        ASSERT_FALSE(sRuntime.isEmpty());
        const QStringList names = {sRuntime + "/Calvora.lock", sRuntime + "/vade.lock",
                                   mdlFunLib::SettingsFile(QStringLiteral("Calvora")) + ".lock"};
        QString sPlanted;
        for (int i = 0; i < names.size(); ++i) {
            const Kind& k = kinds[(run + i) % kKinds];
            ASSERT_TRUE(k.plant(names[i])) << names[i].toStdString();
            sPlanted += QFileInfo(names[i]).fileName() + ": " + k.name + "; ";
        }
        SCOPED_TRACE(sPlanted.toStdString());

        QProcess viewer;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("CALVORA_MSGBOX_STDERR"), QStringLiteral("1"));
        viewer.setProcessEnvironment(e);
        viewer.start(calvora, {});
        ASSERT_TRUE(viewer.waitForStarted(60000));
        const toolstest::KillsOnFailure killsViewer{viewer};
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                return (!platform::FindWindowByTitle(QStringLiteral("Calvora V")).isEmpty() &&
                        !toolstest::RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz")).empty()) ||
                       viewer.state() != QProcess::Running;
            },
            60000))
            << "the start is held";
        ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
        gateway.Note();
        // Planted again while both run, where the close writes the settings.
        const Kind& late = kinds[(run + 3) % kKinds];
        // The viewer takes and frees its own lock there while it runs (and moves aside what stood
        // there before): planted at a moment the name is free.
        bool bPlanted = false;
        for (int i = 0; i < 100 && !bPlanted; ++i) {
            const QByteArray path = QFile::encodeName(names[2]);
            if (::unlink(path.constData()) != 0 && errno == EISDIR) (void)::rmdir(path.constData());
            bPlanted = late.plant(names[2]);
        }
        ASSERT_TRUE(bPlanted);
        ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return viewer.state() == QProcess::NotRunning; }, 15000))
            << "the viewer did not end within 15 s of the request";
        EXPECT_EQ(viewer.exitCode(), 0);
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return toolstest::RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz")).empty(); },
            10000))
            << "the gateway is left running";
        QFile log(mdlFunLib::ErrorLogFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(log.readAll());
        EXPECT_GE(text.count(QStringLiteral(", not a lock file")) +
                      text.count(QStringLiteral("an empty lock file")),
                  3)
            << text.toStdString();
    }
}

}  // namespace
