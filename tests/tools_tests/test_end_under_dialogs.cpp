// The system's end request (a shutdown, a logout) while a user's window stands in the viewer, or a
// question asked inside that window's close: nobody is there to answer, so the viewer ends without
// asking, the orderly way, within seconds, and so does its gateway. Typed text is dropped; a running
// backup stops as if cancelled, is logged and is not counted as a backup; the login without Cancel
// closes with nobody logged in; an export's Tessaro is ended with it; a rebuild is abandoned and
// leaves the database's rows as they were. The real viewer offscreen
// with the gateway it starts, its windows opened through their own buttons (calvora_driven), the
// program's own message boxes standing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <optional>

#include "tests/support/EventWait.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TestEnv.h"
#include "tests/tools_tests/CalvoraRun.h"
#include "tests/tools_tests/EndUnderDialogs.h"

namespace {

using toolstest::EndsProgramsIn;
using toolstest::FillArchive;
using toolstest::RunningFrom;
using toolstest::WriteExam;

void Set(const char* section, const char* key, const QString& value) {
    toolstest::SetViewer(section, key, value);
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
    // A login configured: the driver logs in as Service at the start (the rebuild is the service
    // level's).
    if (sWhat == QLatin1String("login") || sWhat == QLatin1String("rebuild"))
        Set("AppAttr", "nClassifiedUser", "1");
    const QString sExport = env.DataDir() + QStringLiteral("/export");
    if (sWhat == QLatin1String("export")) {
        ASSERT_FALSE(toolstest::ProgramCopy(env, QStringLiteral("Tessaro")).isEmpty());
        ASSERT_TRUE(QDir().mkpath(sExport));
        Set("AppAttr", "sExportPath", sExport);
        ASSERT_TRUE(WriteExam(sArchive, 1));
        Set("Database", "sDBPath", sArchive);
    }
    int32_t nGhost = 0;
    if (sWhat == QLatin1String("rebuild"))
        ASSERT_NO_FATAL_FAILURE(toolstest::ArchiveForRebuild(env.ProgramDir(), sArchive, nGhost));

    // The download: a serial cable whose far end is the check's, where no monitor answers.
    testsupport::SocatPair cable;
    std::optional<toolstest::FarEnd> far;
    if (sWhat == QLatin1String("download")) {
        ASSERT_TRUE(cable.Start()) << cable.output.toStdString();
        Set("CommPorts", "COM1", cable.ends[0]);
        Set("AppAttr", "nDownloadExecDelay", "0");
        far.emplace(cable.ends[1]);
        ASSERT_TRUE(far->IsOpen());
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
    if (sWhat == QLatin1String("export")) {
        ASSERT_FALSE(RunningFrom(env.ProgramDir(), QStringLiteral("Tessaro")).empty()) << "no export runs";
    }

    // In the hand-over: the monitor was asked into its download mode and has not answered.
    if (sWhat == QLatin1String("download")) {
        ASSERT_TRUE(testsupport::WaitFor(
            [&] { return far->Heard().contains(toolstest::FarEnd::EnterOrder()); }, 15000))
            << far->Heard().toHex().constData();
    }
    const int nHeardBefore = far ? static_cast<int>(far->Heard().size()) : 0;
    ASSERT_NO_FATAL_FAILURE(
        toolstest::RequestEndAndExpectBothEnded(viewer, env.ProgramDir(), gateways.size()));

    if (sWhat == QLatin1String("login")) toolstest::ExpectLoggedOutAndNobodyIn(env.ProgramDir());
    if (sWhat == QLatin1String("export")) {
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return RunningFrom(env.ProgramDir(), QStringLiteral("Tessaro")).empty(); }, 10000))
            << "Tessaro is left running";
    }
    if (sWhat == QLatin1String("download")) {
        // The session ended: the monitor was told to leave its download mode.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return far->Heard().indexOf(toolstest::FarEnd::LeaveOrder(), nHeardBefore) >= 0; }, 5000))
            << "the leave order did not go out: " << far->Heard().toHex().constData();
    }
    if (sWhat == QLatin1String("rebuild"))
        toolstest::ExpectRebuildAbandoned(env.ProgramDir(), sArchive, nGhost);
    if (sWhat == QLatin1String("backup")) toolstest::ExpectBackupStopped(sBackup, kFiles);
}

INSTANTIATE_TEST_SUITE_P(Windows, EndUnderDialogs,
                         ::testing::Values(Case{"patient"}, Case{"backup"}, Case{"login"}, Case{"export"},
                                           Case{"download"}, Case{"rebuild"}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace
