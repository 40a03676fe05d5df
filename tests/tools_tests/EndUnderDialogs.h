#pragma once
// What the checks of the system's end request under a user's window share, whoever clicks the
// window open: the fixtures that keep a backup or a rebuild busy or give the archive window a row,
// the request itself with the ends of both programs, and what a case leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/mdlDown.h"
#include "common/vb/Date.h"
#include "tests/support/EventWait.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/TraceBuilders.h"
#include "tests/tools_tests/CalvoraRun.h"

namespace toolstest {

// Kills whatever still runs a program of the test's program folder when the check ends.
struct EndsProgramsIn {
    QString sDir;
    ~EndsProgramsIn() {
        for (const char* name : {"vade.vuz", "Tessaro", "Calvora"})
            for (const pid_t pid : RunningFrom(sDir, QString::fromLatin1(name))) ::kill(pid, SIGKILL);
    }
};

inline void SetViewer(const char* section, const char* key, const QString& value) {
    mdlFunLib::MySaveSetting("Calvora", section, key, value);
}

inline QByteArray ErrorLogText() {
    QFile log(mdlFunLib::ErrorLogFile());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A two-minute trace of the archive: exam nNumber of Berg, each started at its own minute of
// January 2024 (one recording each, not copies of one).
inline bool WriteExam(const QString& sArchive, int nNumber) {
    testsupport::TrcContent c;
    c.flags = {1, 0, 1, 0, 0, 0};
    c.channels[0] = testsupport::Pattern(120, 1);
    c.channels[2] = testsupport::Pattern(120, 2);
    c.editHead = [nNumber](QByteArray& f) {
        testsupport::PutText(f, testsupport::trcoff::kName, 60, "Berg");
        testsupport::PutDate(f, testsupport::trcoff::kStart2,
                             vb::MakeDate(2024, 1, 1 + nNumber / 960, nNumber / 60 % 16, nNumber % 60, 0));
        testsupport::PutLong(f, testsupport::trcoff::kTimeLen, 120);
    };
    return QDir().mkpath(sArchive + QStringLiteral("/2024/01")) &&
           testsupport::WriteFile(sArchive + QStringLiteral("/2024/01/%1-Berg-20240105.trc").arg(nNumber),
                                  testsupport::BuildTrc30(c));
}

// An archive with one exam (its row makes the archive window's Backup available) and files that keep
// a backup busy for a while: the check ends the program while it copies.
inline bool FillArchive(const QString& sArchive, int nFiles) {
    if (!WriteExam(sArchive, 1)) return false;
    const QByteArray bytes(8192, 'x');
    for (int i = 0; i < nFiles; ++i) {
        const QString sDir = sArchive + QStringLiteral("/2024/%1").arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        if (!QDir().mkpath(sDir)) return false;
        QFile f(sDir + QStringLiteral("/scan-%1.bin").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    }
    return true;
}

// The files of FillArchive a backup has copied into sDir.
inline int CountCopiedFiles(const QString& sDir) {
    int n = 0;
    QDirIterator it(sDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(QLatin1String("scan-"))) ++n;
    }
    return n;
}

// Enough exams that a rebuild is still reading them when the request comes, under the sanitizers
// and on a loaded machine.
inline constexpr int kRebuildExams = 1500;

// The archive of kRebuildExams exams, the viewer's database made from it beforehand, and a row of
// it whose trace is gone (its number in nGhost): a rebuild run to its end drops that row, an
// abandoned one leaves it.
inline void ArchiveForRebuild(const QString& sProgramDir, const QString& sArchive, int32_t& nGhost) {
    for (int i = 1; i <= kRebuildExams; ++i) ASSERT_TRUE(WriteExam(sArchive, i));
    SetViewer("Database", "sDBPath", sArchive);
    const testsupport::ProbeRun init =
        testsupport::RunProbe({QStringLiteral("db-init"), sProgramDir}, sProgramDir);
    ASSERT_EQ(init.exitCode, 0) << init.err.constData();
    ASSERT_TRUE(init.Json().value(QStringLiteral("bInitOK")).toBool()) << init.out.constData();
    const testsupport::ProbeRun add = testsupport::RunProbe(
        {QStringLiteral("db-add"), sProgramDir,
         QStringLiteral(R"({"sName":"Ghost","tStart":"2024-03-01 08:00:00","nTimeLen":60})")},
        sProgramDir);
    ASSERT_EQ(add.exitCode, 0) << add.err.constData();
    nGhost = add.Json().value(QStringLiteral("nExamID")).toInt();
    ASSERT_GT(nGhost, 0);
}

// A rebuild of ArchiveForRebuild abandoned: told in the log, its unfinished database file gone
// from the archive folder, the live rows as they were (the row without a trace kept).
inline void ExpectRebuildAbandoned(const QString& sProgramDir, const QString& sArchive, int32_t nGhost) {
    EXPECT_TRUE(ErrorLogText().contains("rebuild stopped")) << ErrorLogText().constData();
    const QStringList left = QDir(sArchive).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << "the rebuild's unfinished database was left in the archive folder: "
                                << left.join(u' ').toStdString();
    const testsupport::ProbeRun ghost =
        testsupport::RunProbe({QStringLiteral("db-get"), sProgramDir, QString::number(nGhost)}, sProgramDir);
    EXPECT_EQ(ghost.exitCode, 0) << "the rebuild ran to its end: " << ghost.err.constData();
    const testsupport::ProbeRun rows = testsupport::RunProbe(
        {QStringLiteral("db-page"), sProgramDir, QStringLiteral("0"), QStringLiteral("0")}, sProgramDir);
    EXPECT_EQ(rows.Json().value(QStringLiteral("nRecCount")).toInt(), kRebuildExams + 1)
        << rows.out.constData();
}

// The system's end request (SIGTERM) to the viewer: it ends the orderly way with 0 within 15 s,
// and no gateway runs from the program folder 10 s later (nGateways ran before). The viewer's time
// is the test's end_ms property, the figure for the record.
inline void RequestEndAndExpectBothEnded(QProcess& viewer, const QString& sProgramDir, size_t nGateways) {
    QElapsedTimer ending;
    ending.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(viewer.processId()), SIGTERM), 0);
    EXPECT_TRUE(testsupport::WaitFor([&] { return viewer.state() == QProcess::NotRunning; }, 15000))
        << "the viewer did not end within 15 s of the request";
    ::testing::Test::RecordProperty("end_ms", static_cast<int>(ending.elapsed()));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0) << viewer.readAllStandardError().constData();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return RunningFrom(sProgramDir, QStringLiteral("vade.vuz")).empty(); }, 10000))
        << "the gateway is left running (" << nGateways << " ran)";
}

// Logged out by the toolbar's Login (after the Service's login), and nobody logged in after it.
inline void ExpectLoggedOutAndNobodyIn(const QString& sProgramDir) {
    QFile log(sProgramDir + QStringLiteral("/login.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    EXPECT_TRUE(lines.contains(R"("Service","Login")")) << lines.constData();
    EXPECT_LT(lines.lastIndexOf(R"(","Login")"), lines.lastIndexOf(R"("Service","Logout")"))
        << lines.constData();
}

// A backup of FillArchive's nFiles into sBackup stopped as if cancelled: logged, not all copied, and
// not counted as a backup.
inline void ExpectBackupStopped(const QString& sBackup, int nFiles) {
    EXPECT_TRUE(ErrorLogText().contains("backup stopped")) << ErrorLogText().constData();
    EXPECT_LT(CountCopiedFiles(sBackup), nFiles) << "the backup ran to its end instead of stopping";
    EXPECT_TRUE(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "sBackupTime", "").isEmpty())
        << "a stopped backup was counted";
}

// The monitor's end of a serial cable (a socat pty) where nobody answers: what the download sent.
class FarEnd {
public:
    explicit FarEnd(const QString& sPath)
        : m_fd(::open(sPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;
    ~FarEnd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    // All that reached this end so far.
    const QByteArray& Heard() {
        char buf[512];
        for (ssize_t n = 0; m_fd >= 0 && (n = ::read(m_fd, buf, sizeof buf)) > 0;)
            m_heard.append(buf, static_cast<int>(n));
        return m_heard;
    }
    // The orders that take the monitor into its download mode and out of it.
    static QByteArray EnterOrder() {
        mdlDown::Order order{};
        (void)mdlDown::GetGoDownloadModeOrder(order);
        return mdlDown::ToBytes(order);
    }
    static QByteArray LeaveOrder() {
        mdlDown::Order order{};
        (void)mdlDown::GetExitDownloadModeOrder(order);
        return mdlDown::ToBytes(order);
    }

private:
    int m_fd;
    QByteArray m_heard;
};

}  // namespace toolstest
