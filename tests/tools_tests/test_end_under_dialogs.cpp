// The system's end request (a shutdown, a logout) while a user's window stands in the viewer, or a
// question asked inside that window's close: nobody is there to answer, so the viewer ends without
// asking, the orderly way, within seconds, and so does its gateway. Typed text is dropped; a running
// backup stops as if cancelled, is logged and is not counted as a backup. The real viewer offscreen
// with the gateway it starts, its windows opened through their own buttons (calvora_driven), the
// program's own message boxes standing.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/vb/Date.h"
#include "tests/support/EventWait.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace {

using toolstest::RunningFrom;

struct EndsProgramsIn {
    QString sDir;
    ~EndsProgramsIn() {
        for (const char* name : {"vade.vuz", "Calvora"})
            for (const pid_t pid : RunningFrom(sDir, QString::fromLatin1(name))) ::kill(pid, SIGKILL);
    }
};

void Set(const char* section, const char* key, const QString& value) {
    mdlFunLib::MySaveSetting("Calvora", section, key, value);
}

QByteArray ErrorLog() {
    QFile log(mdlFunLib::ErrorLogFile());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The viewer with the clicks of sWhat, in the test's program folder under the viewer's name.
QString DrivenViewer(const testsupport::TestEnv& env) {
    const QString calvora = toolstest::ProgramCopy(env, QStringLiteral("Calvora"));
    if (calvora.isEmpty()) return {};
    const QString driven =
        QFileInfo(testsupport::ProbePath()).absolutePath() + QStringLiteral("/calvora_driven");
    QFile::remove(calvora);
    return QFile::copy(driven, calvora) ? calvora : QString();
}

// An archive with one exam (its row makes the archive window's Backup available) and files that keep
// a backup busy for a while: the check ends the program while it copies.
bool FillArchive(const QString& sArchive, int nFiles) {
    testsupport::TrcContent c;
    c.flags = {1, 0, 1, 0, 0, 0};
    c.channels[0] = testsupport::Pattern(120, 1);
    c.channels[2] = testsupport::Pattern(120, 2);
    c.editHead = [](QByteArray& f) {
        testsupport::PutText(f, testsupport::trcoff::kName, 60, "Berg");
        testsupport::PutDate(f, testsupport::trcoff::kStart2, vb::MakeDate(2024, 1, 5, 8, 0, 0));
        testsupport::PutLong(f, testsupport::trcoff::kTimeLen, 120);
    };
    if (!QDir().mkpath(sArchive + QStringLiteral("/2024/01")) ||
        !testsupport::WriteFile(sArchive + QStringLiteral("/2024/01/1-Berg-20240105.trc"),
                                testsupport::BuildTrc30(c)))
        return false;
    const QByteArray bytes(8192, 'x');
    for (int i = 0; i < nFiles; ++i) {
        const QString sDir = sArchive + QStringLiteral("/2024/%1").arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        if (!QDir().mkpath(sDir)) return false;
        QFile f(sDir + QStringLiteral("/scan-%1.bin").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    }
    return true;
}

int CountFiles(const QString& sDir) {
    int n = 0;
    QDirIterator it(sDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(QLatin1String("scan-"))) ++n;
    }
    return n;
}

struct Case {
    const char* what;
};

class EndUnderDialogs : public ::testing::TestWithParam<Case> {};

TEST_P(EndUnderDialogs, AnEndRequestEndsBothProgramsWithoutAnAnswer) {
    const QString sWhat = QString::fromLatin1(GetParam().what);
    testsupport::TestEnv env(true);
    const EndsProgramsIn ends{env.ProgramDir()};
    const QString calvora = DrivenViewer(env);
    ASSERT_FALSE(calvora.isEmpty());
    Set("AppAttr", "nCommPort", "1");
    Set("CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    const QString sArchive = env.DataDir() + QStringLiteral("/fmfiles");
    const QString sBackup = env.DataDir() + QStringLiteral("/backup");
    constexpr int kFiles = 5000;
    if (sWhat == QLatin1String("backup")) {
        ASSERT_TRUE(FillArchive(sArchive, kFiles));
        ASSERT_TRUE(QDir().mkpath(sBackup));
        Set("Database", "sDBPath", sArchive);
        Set("AppAttr", "sBackupPath", sBackup);
    }

    QProcess viewer;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The program's own boxes, as at the ward: nobody will click them.
    e.remove(QStringLiteral("CALVORA_MSGBOX_STDERR"));
    e.insert(QStringLiteral("CALVORA_DRIVE"), sWhat);
    viewer.setProcessEnvironment(e);
    viewer.start(calvora, {});
    ASSERT_TRUE(viewer.waitForStarted(60000));
    const toolstest::KillsOnFailure kills{viewer};
    QByteArray out;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            out += viewer.readAllStandardOutput();
            return out.contains("ready " + sWhat.toLatin1()) || viewer.state() != QProcess::Running;
        },
        120000))
        << "the window was not opened: " << viewer.readAllStandardError().constData();
    ASSERT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
    const std::vector<pid_t> gateways = RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz"));

    ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return viewer.state() == QProcess::NotRunning; }, 15000))
        << "the viewer did not end within 15 s of the request";
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0) << viewer.readAllStandardError().constData();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return RunningFrom(env.ProgramDir(), QStringLiteral("vade.vuz")).empty(); }, 10000))
        << "the gateway is left running (" << gateways.size() << " ran)";

    if (sWhat == QLatin1String("backup")) {
        // Stopped as if cancelled: logged, not all copied, and not counted as a backup.
        EXPECT_TRUE(ErrorLog().contains("backup stopped")) << ErrorLog().constData();
        EXPECT_LT(CountFiles(sBackup), kFiles) << "the backup ran to its end instead of stopping";
        EXPECT_TRUE(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "sBackupTime", "").isEmpty())
            << "a stopped backup was counted";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, EndUnderDialogs, ::testing::Values(Case{"patient"}, Case{"backup"}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace
