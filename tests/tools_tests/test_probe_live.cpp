// The headless live core run from outside: without a gateway the live bed stays unlinked and records
// nothing, its trace is saved in the program folder, and the settings' ports are the ones it serves.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include "common/funlib/Settings.h"
#include "common/vb/Date.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/RealCtg.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/TraceBuilders.h"
#include "tests/support/WardArchive.h"

namespace {

using namespace testsupport;

TEST(ProbeLive, RunsTheCoreForTheSecondsAskedAndReportsTheLiveBed) {
    const TestEnv env(true);
    {
        const std::unique_ptr<QTcpServer> free = StationServer();
        ASSERT_TRUE(free);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(free->serverPort()));
    }
    const ProbeRun r = RunProbe({"live", env.ProgramDir(), "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_GE(o["seconds"].toInt(), 1);
    EXPECT_FALSE(o["linked"].toBool());
    EXPECT_EQ(o["dotCount"].toInt(), 0);
    EXPECT_EQ(o["alarmTopLevel"].toInt(), 0);
    EXPECT_EQ(o["vidoPid"].toInt(), 0);
    EXPECT_EQ(o["values"].toObject()["FHR1"].toInt(), 255);
    EXPECT_EQ(o["traceFile"].toString(), env.ProgramDir() + "/dev255.trc");
    EXPECT_TRUE(o["saved"].toBool());
    EXPECT_TRUE(QFileInfo::exists(env.ProgramDir() + "/dev255.trc"));

    for (const QStringList& bad :
         {QStringList{"live", env.ProgramDir()}, QStringList{"live", env.ProgramDir(), "-1"},
          QStringList{"live", env.ProgramDir(), "2", "--start-vidoo"}})
        EXPECT_EQ(RunProbe(bad).exitCode, 2) << bad.join(' ').toStdString();
}

// The live core with a database its start could not prepare (no exam.sqlite beside an archive of
// exams, and a users' mirror it could not read), and an unlinked live bed whose recording is due for
// the automatic archive once the clock has jumped past its minutes: the bed's second asks for the
// database, the rebuild runs from the event loop after that second, never inside a timer tick, and
// the bed is archived the second after.
TEST(ProbeLive, ABedsSecondNeverRunsTheDatabasesRebuild) {
    const TestEnv env(true);
    {
        const std::unique_ptr<QTcpServer> free = StationServer();
        ASSERT_TRUE(free);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(free->serverPort()));
    }
    env.WriteProgramFile("db.cfg", "[Access]\nInit=Provider=QSQLITE;Data Source=exam.sqlite\n");
    const QString archive = env.DataDir() + "/fmfiles";
    ASSERT_TRUE(QDir().mkpath(archive + "/2024/02"));
    constexpr int kExams = 30;
    for (int k = 1; k <= kExams; ++k) {
        TrcContent c;
        c.flags = {1, 0, 0, 0, 0, 0};
        c.channels[0] = Pattern(60, k);
        c.editHead = [k](QByteArray& f) {
            PutText(f, trcoff::kName, 60, QByteArray("P") + QByteArray::number(k));
            PutDate(f, trcoff::kStart2, vb::MakeDate(2024, 2, 1, 0, k, 0));
        };
        ASSERT_TRUE(
            WriteFile(archive + QStringLiteral("/2024/02/%1-P%1-20240201.trc").arg(k), BuildTrc30(c)));
    }
    ASSERT_TRUE(QDir().mkpath(archive + "/Users.100"));  // a mirror that cannot be read
    ASSERT_TRUE(WriteFile(env.ProgramDir() + "/dev255.trc",
                          RealCtgTrace(monitorsim::SyntheticCtg(), vb::MakeDate(2024, 4, 30, 8, 0, 0))));

    // Thirty-one minutes ahead (the automatic archive's default is thirty) four seconds in.
    QProcess p;
    p.start(ProbePath(), {"live", env.ProgramDir(), "9", "--jump", "4", "1860"});
    ASSERT_TRUE(p.waitForStarted());
    const auto startFailed = [&] {
        for (const QString& f : QDir(env.ProgramDir()).entryList({"err-*.log"}, QDir::Files)) {
            QFile log(env.ProgramDir() + "/" + f);
            if (log.open(QIODevice::ReadOnly) && log.readAll().contains("clsDB.RebuildDB")) return true;
        }
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (!startFailed() && p.state() == QProcess::Running && waited.elapsed() < 30000) QThread::msleep(20);
    ASSERT_TRUE(startFailed()) << p.readAllStandardError().toStdString();
    // The mirror readable again before the clock jumps: the next try can complete.
    ASSERT_TRUE(QDir(archive + "/Users.100").removeRecursively());
    ASSERT_TRUE(WriteFile(archive + "/Users.100", UserRecord("Ute", "pw", 1, 1)));
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    EXPECT_TRUE(o["dbReady"].toBool()) << "the database was not prepared again";
    EXPECT_FALSE(o["dbPreparedInTick"].toBool())
        << "a timer tick prepared the database; the longest tick took " << o["longestTickMs"].toInt()
        << " ms";
    EXPECT_EQ(o["dotCount"].toInt(), 0) << "the live bed was not archived";
    const ProbeRun rows = RunProbe({"db-page", env.ProgramDir(), "0", "0"});
    EXPECT_EQ(rows.Json()["nRecCount"].toInt(), kExams + 1);
}

// An unlinked live bed due for the automatic archive while no exam number is left (a trace in its
// month folder holds the highest there is): the bed tries, and then only at its periodic save, not
// every second. Every try takes the bed's lock file, so its creations are counted from outside.
TEST(ProbeLive, WithNoNumberLeftTheAutomaticArchiveIsNotTriedEverySecond) {
    const TestEnv env(true);
    {
        const std::unique_ptr<QTcpServer> free = StationServer();
        ASSERT_TRUE(free);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(free->serverPort()));
    }
    env.WriteProgramFile("db.cfg", "[Access]\nInit=Provider=QSQLITE;Data Source=exam.sqlite\n");
    const QString month = env.DataDir() + "/fmfiles/2024/04";
    ASSERT_TRUE(QDir().mkpath(month));
    ASSERT_TRUE(WriteFile(month + "/2147483647-Top-20240401.trc", BuildTrcOfVersion(30, 60, 1)));
    ASSERT_TRUE(WriteFile(env.ProgramDir() + "/dev255.trc",
                          RealCtgTrace(monitorsim::SyntheticCtg(), vb::MakeDate(2024, 4, 30, 8, 0, 0))));
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(::inotify_add_watch(fd, env.ProgramDir().toLocal8Bit().constData(), IN_CREATE | IN_DELETE), 0);
    // Thirty-one minutes ahead two seconds in; eight seconds of the bed's task after that.
    const ProbeRun r = RunProbe({"live", env.ProgramDir(), "10", "--jump", "2", "1860"});
    int nTries = 0;
    alignas(inotify_event) char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(p);
            if ((ev->mask & IN_CREATE) != 0 && ev->len > 0 && QByteArray(ev->name) == "dev255.lock") ++nTries;
            p += sizeof(inotify_event) + ev->len;
        }
    ::close(fd);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_GT(r.Json()["dotCount"].toInt(), 0) << "the recording left the bed";
    EXPECT_GE(nTries, 1);
    EXPECT_LE(nTries, 2) << "the archive was tried again every second";
    QString log;
    for (const QString& f : QDir(env.ProgramDir()).entryList({"err-*.log"}, QDir::Files)) {
        QFile file(env.ProgramDir() + "/" + f);
        if (file.open(QIODevice::ReadOnly)) log += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(log.contains("no exam number is left")) << log.toStdString();
}

}  // namespace
