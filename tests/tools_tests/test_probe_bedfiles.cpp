// The viewer's live core started over a program folder whose bed files a crash or another program
// left damaged: a folder where the trace goes (the recording's only readable copy in the save's
// temporary file), a trend of random bytes and an NIBP list cut short, each beside a readable copy.
// The core reads every readable copy and none of the damaged bytes, keeps what it cannot read aside
// unchanged, tells it, and its save lands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTcpServer>
#include <memory>

#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/ListFileBuilder.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TraceStores.h"

namespace {

using namespace testsupport;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Put(const QString& path, const QByteArray& bytes, int nAgeS) {
    QFile f(path);
    // Flushed before the time is set: a later flush would set it to now.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush() &&
           f.setFileTime(QDateTime::currentDateTime().addSecs(-nAgeS), QFileDevice::FileModificationTime);
}

QByteArray ListFile(int nEntries, int nValues) {
    std::vector<ListEntry> entries;
    for (int i = 0; i < nEntries; ++i)
        entries.push_back(
            {vb::MakeDate(2024, 3, 5, 9, i, 0),
             std::vector<uint8_t>(static_cast<size_t>(nValues), static_cast<uint8_t>(100 + i))});
    return BuildListFile(entries);
}

// The names in the folder that begin with name.
QStringList Beside(const QString& dir, const QString& name) {
    return QDir(dir).entryList({name + u'*'}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

TEST(ProbeLiveBedFiles, ABedStartedOverDamagedFilesKeepsEveryReadableCopyAndSaves) {
    const TestEnv env(true);
    {
        const std::unique_ptr<QTcpServer> free = StationServer();
        ASSERT_TRUE(free);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(free->serverPort()));
    }
    const QString stem = env.ProgramDir() + QStringLiteral("/dev255");
    // The trace: a folder at its name, the recording of 489 dots in a save's temporary file.
    ASSERT_TRUE(QDir().mkpath(stem + QStringLiteral(".trc")));
    ASSERT_TRUE(Put(stem + QStringLiteral(".trc/inside"), "kept", 0));
    {
        TraceStores t;
        for (int i = 0; i < 489; ++i) t.ctg.AddData(140, 255, 20, 255, 255, 255);
        ASSERT_TRUE(t.trc.SaveToFile(stem + QStringLiteral(".trc.saving")));
    }
    // The trend: random bytes, a readable backup of 5 entries, older.
    QByteArray random(5000, '\0');
    uint32_t x = 4242;
    for (char& c : random) c = static_cast<char>((x = x * 1103515245U + 12345U) >> 24);
    ASSERT_TRUE(Put(stem + QStringLiteral(".mvs"), random, 60));
    ASSERT_TRUE(Put(stem + QStringLiteral(".mvs.10-20-30"), ListFile(5, 8), 120));
    // The NIBP list: cut to half, a newer temporary file cut too, a readable backup of 4, older.
    const QByteArray nibp9 = ListFile(9, 3);
    ASSERT_TRUE(Put(stem + QStringLiteral(".nbp"), nibp9.left(nibp9.size() / 2), 60));
    ASSERT_TRUE(Put(stem + QStringLiteral(".nbp.saving"), nibp9.left(67), 0));
    ASSERT_TRUE(Put(stem + QStringLiteral(".nbp.10-20-30"), ListFile(4, 3), 120));

    const ProbeRun r = RunProbe({"live", env.ProgramDir(), "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_EQ(o["dotCount"].toInt(), 489) << r.out.constData();
    EXPECT_EQ(o["trendCount"].toInt(), 5);
    EXPECT_EQ(o["nibpCount"].toInt(), 4);
    EXPECT_TRUE(o["saved"].toBool()) << "the save did not land";
    const QString fault = o["loadFault"].toString();

    // The trace is a file of its 489 dots; the folder, aside with its content, is told for what it is.
    ASSERT_TRUE(QFileInfo(stem + QStringLiteral(".trc")).isFile());
    {
        TraceStores t(stem + QStringLiteral(".trc"));
        ASSERT_TRUE(t.trc.LoadFile(false));
        EXPECT_EQ(t.ctg.Count(), 489);
    }
    const QStringList folder = Beside(env.ProgramDir(), QStringLiteral("dev255.trc.not-a-file-"));
    ASSERT_EQ(folder.size(), 1) << Beside(env.ProgramDir(), "dev255").join(u' ').toStdString();
    EXPECT_EQ(Bytes(env.ProgramDir() + u'/' + folder.front() + QStringLiteral("/inside")), "kept");
    EXPECT_TRUE(fault.contains(QStringLiteral("a folder"))) << fault.toStdString();
    EXPECT_TRUE(fault.contains(folder.front())) << fault.toStdString();
    // The damaged lists, aside byte for byte and named; the readable copies still there.
    const QStringList trend = Beside(env.ProgramDir(), QStringLiteral("dev255.mvs.unreadable-"));
    ASSERT_EQ(trend.size(), 1);
    EXPECT_EQ(Bytes(env.ProgramDir() + u'/' + trend.front()), random);
    EXPECT_TRUE(fault.contains(trend.front())) << fault.toStdString();
    EXPECT_EQ(Bytes(stem + QStringLiteral(".mvs.10-20-30")), ListFile(5, 8));
    const QStringList list = Beside(env.ProgramDir(), QStringLiteral("dev255.nbp.unreadable-"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(Bytes(env.ProgramDir() + u'/' + list.front()), nibp9.left(nibp9.size() / 2));
    EXPECT_EQ(Bytes(stem + QStringLiteral(".nbp.10-20-30")), ListFile(4, 3));
}

// The live core started over entries that are no files of its own at the names it reads and
// saves: a named pipe at the bed's settings file, a link to another bed's recording at its trace,
// a folder at the trace's save name and a link at the trend's. The start neither waits on the
// pipe nor reads through a link, and the save lands under the trace's name.
TEST(ProbeLiveBedFiles, EntriesThatAreNoFilesNeitherHoldTheStartNorCostTheSave) {
    const TestEnv env(true);
    {
        const std::unique_ptr<QTcpServer> free = StationServer();
        ASSERT_TRUE(free);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTCPPort", QString::number(free->serverPort()));
    }
    const QString stem = env.ProgramDir() + QStringLiteral("/dev255");
    const QString other = env.DataDir() + QStringLiteral("/other.trc");
    ASSERT_TRUE(QDir().mkpath(env.DataDir()));
    {
        TraceStores t(other);
        for (int i = 0; i < 300; ++i) t.ctg.AddData(150, 255, 20, 255, 255, 255);
        ASSERT_TRUE(t.trc.SaveFile());
    }
    const QByteArray otherBytes = Bytes(other);
    ASSERT_EQ(::mkfifo(QFile::encodeName(stem + QStringLiteral(".cfg")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(other, stem + QStringLiteral(".trc")));
    ASSERT_TRUE(QDir().mkpath(stem + QStringLiteral(".trc.saving/inside")));
    ASSERT_TRUE(QFile::link(other, stem + QStringLiteral(".mvs.saving")));

    const ProbeRun r = RunProbe({"live", env.ProgramDir(), "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.Json();
    EXPECT_EQ(o["dotCount"].toInt(), 0) << "another bed's recording was read through the link";
    EXPECT_TRUE(o["saved"].toBool()) << "the save did not land";
    const QString fault = o["loadFault"].toString();
    EXPECT_TRUE(QFileInfo(stem + QStringLiteral(".trc")).isFile() &&
                !QFileInfo(stem + QStringLiteral(".trc")).isSymLink());
    EXPECT_EQ(Bytes(other), otherBytes);
    // Each moved aside whole and told once; the pipe stays, unread, and is named in the log.
    for (const char* name : {".trc", ".trc.saving", ".mvs.saving"}) {
        SCOPED_TRACE(name);
        const QStringList aside =
            Beside(env.ProgramDir(), QStringLiteral("dev255%1.not-a-file-").arg(QLatin1String(name)));
        ASSERT_EQ(aside.size(), 1) << Beside(env.ProgramDir(), "dev255").join(u' ').toStdString();
        EXPECT_EQ(fault.count(aside.front()), 1) << fault.toStdString();
    }
    EXPECT_TRUE(QFileInfo(stem + QStringLiteral(".cfg")).exists());
    QFile log(env.ProgramDir() + QStringLiteral("/") + QFileInfo(mdlFunLib::ErrorLogFile()).fileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromLatin1(log.readAll()).count(stem + QStringLiteral(".cfg is a named pipe, not a file")),
        1);
}

}  // namespace
