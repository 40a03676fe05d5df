// A process saving a long recording is killed (SIGKILL) at many moments of its saves: every trace
// it leaves loads, as the bed loads it at start, with at least the dots of the last save that had
// returned (or of the newer save whose temporary file it finished), and nothing it leaves behind
// looks like a trace to the open-file check or the rebuild.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "Viewer/recording/RecordingFile.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceStores.h"

namespace {

// The dot count of the last save the child reported whole (a line cut by the kill is not one).
int LastSaved(const QByteArray& out) {
    const QList<QByteArray> lines = out.left(out.lastIndexOf('\n')).split('\n');
    return lines.isEmpty() ? -1 : lines.back().trimmed().toInt();
}

TEST(SaveKill, EveryKilledSaveLeavesATraceWithThePreviousSavesDots) {
    testsupport::TestEnv env;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("CALVORA_PROGRAM_DIR"), env.ProgramDir());
    constexpr int kRuns = 40;
    int nLeftWhole = 0;
    for (int k = 0; k < kRuns; ++k) {
        const QString dir = env.DataDir() + QStringLiteral("/run%1").arg(k);
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/dev255.trc");
        QProcess child;
        child.setProcessEnvironment(pe);
        child.start(testsupport::ProbePath(), {QStringLiteral("trc-save-loop"), file, QStringLiteral("80000"),
                                               QStringLiteral("100000")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The first save has returned; then the kill falls somewhere into the following saves,
        // a little later in every run.
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains('\n') && waited.elapsed() < 30000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains('\n')) << child.readAllStandardError().constData();
        QThread::usleep(static_cast<unsigned long>(k) * 1300U);
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(10000));
        out += child.readAllStandardOutput();
        const int nSaved = LastSaved(out);
        ASSERT_GE(nSaved, 80030) << out.constData();

        // A save killed after its temporary file was whole but before the rename: that file is
        // the newest complete copy, and the load takes it.
        int nInTemp = -1;
        {
            testsupport::TraceStores temp(recording::TempName(file));
            if (QFileInfo::exists(recording::TempName(file)) && temp.trc.LoadFile(false))
                nInTemp = temp.ctg.Count();
        }
        testsupport::TraceStores left(file);
        EXPECT_FALSE(left.trc.LoadNewest().isEmpty()) << "run " << k;
        EXPECT_GE(left.ctg.Count(), nInTemp)
            << "run " << k << ": a complete newer temporary file passed over";
        EXPECT_GE(left.ctg.Count(), nSaved) << "run " << k;
        EXPECT_LE(left.ctg.Count(), nSaved + 30) << "run " << k;
        EXPECT_EQ(left.events.Count(), 1) << "run " << k;
        if (left.trc.LoadFile(false) && left.ctg.Count() >= nSaved) ++nLeftWhole;
        // Whatever a save was doing, only the trace itself carries the extension.
        EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.trc"), QStringLiteral("*trc")}, QDir::Files),
                  QStringList{QStringLiteral("dev255.trc")})
            << "run " << k;
    }
    // Not even a copy to fall back on was needed: the file itself is always whole.
    EXPECT_EQ(nLeftWhole, kRuns);
}

}  // namespace
