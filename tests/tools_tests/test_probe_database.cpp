// The exam database through the probe, as a script or a second station would use it: several
// processes adding to one embedded database at the same moment never share an exam ID.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "common/funlib/FolderWalk.h"
#include "common/funlib/Settings.h"
#include "common/vb/Date.h"
#include "tests/support/OverlayMount.h"
#include "tests/support/ProbeRun.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"
#include "tests/support/Unremovable.h"
#include "tests/support/WardArchive.h"

namespace {

class ProbeDatabase : public ::testing::Test {
protected:
    ProbeDatabase() {
        env.WriteProgramFile("db.cfg", "[Access]\nInit=Provider=QSQLITE;Data Source=exam.sqlite\n");
    }
    QProcess* Start(const QStringList& args,
                    const QProcessEnvironment& pe = QProcessEnvironment::systemEnvironment()) {
        auto* p = new QProcess;
        m_procs.emplace_back(p);
        p->setProcessEnvironment(pe);
        p->start(testsupport::ProbePath(), args);
        return p;
    }
    testsupport::ProbeRun Run(const QStringList& args) {
        return testsupport::RunProbe(args, env.ProgramDir());
    }
    // The simulator's hour as a trace, archived nTimes by the probe (each an exam of its own); with
    // bApart each time as another monitoring, started a minute after the one before.
    void ArchiveSyntheticRecording(int nTimes, bool bApart = false) {
        const testsupport::RealCtg ctg = monitorsim::SyntheticCtg();
        const QString stem = env.Root() + QStringLiteral("/rec/train01");
        ASSERT_TRUE(QDir().mkpath(env.Root() + QStringLiteral("/rec")));
        for (int i = 0; i < nTimes; ++i) {
            if (i == 0 || bApart) {
                QFile f(stem + QStringLiteral(".trc"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(testsupport::RealCtgTrace(ctg, vb::MakeDate(2024, 4, 30, 8, bApart ? i : 0, 0)));
            }
            ASSERT_EQ(Run({"archive", env.ProgramDir(), stem}).exitCode, 0);
        }
    }

    // An old copy of the archive standing inside it under the archive's own name: its users' file
    // and database.
    static void OldCopyInside(const QString& archive) {
        for (const char* name : {"/fmfiles/Users.100", "/fmfiles/exam.sqlite"}) {
            QFile f(archive + QLatin1String(name));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(f).path()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("an old copy's file..");
        }
    }
    static QByteArray FileBytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    [[nodiscard]] QString Archive() const { return env.DataDir() + QStringLiteral("/fmfiles"); }
    // A version 3.0 recording of a patient as a monitor left it, for the archive command.
    QString Recording(const QString& sName, vb::Date tStart, int nSeed) {
        const QString stem = env.Root() + QStringLiteral("/rec/") + sName;
        testsupport::TrcContent c;
        c.flags = {1, 0, 1, 0, 0, 0};
        c.channels[0] = testsupport::Pattern(120, nSeed);
        c.channels[2] = testsupport::Pattern(120, nSeed + 1);
        c.events.push_back({10, tStart, 0, "Start"});  // the record's start, as a bed marks it
        c.editHead = [&](QByteArray& f) {
            testsupport::PutText(f, testsupport::trcoff::kName, 60, sName.toLatin1());
            testsupport::PutDate(f, testsupport::trcoff::kStart2, tStart);
            testsupport::PutLong(f, testsupport::trcoff::kTimeLen, 120);
        };
        EXPECT_TRUE(QDir().mkpath(env.Root() + QStringLiteral("/rec")));
        EXPECT_TRUE(testsupport::WriteFile(stem + QStringLiteral(".trc"), testsupport::BuildTrc30(c)));
        return stem;
    }
    static QByteArray Bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Runs the probe until it shows the progress text (where it stops itself), then kills it.
    void KillAt(const QStringList& args, const char* moment) {
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("CALVORA_PROBE_STOP_AT"), QLatin1String(moment));
        QProcess* p = Start(args, pe);
        p->setReadChannel(QProcess::StandardError);
        QByteArray seen;
        while (!seen.contains(moment) && p->state() != QProcess::NotRunning && p->waitForReadyRead(60000))
            seen += p->readAllStandardError();
        ASSERT_TRUE(seen.contains(moment)) << seen.right(300).toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        ASSERT_TRUE(p->waitForFinished(30000));
    }
    // What the probe's runs wrote into the error log.
    [[nodiscard]] QString ErrorLogText() const {
        QString text;
        for (const QString& f : QDir(env.ProgramDir()).entryList({"err-*.log"}, QDir::Files))
            text += QString::fromUtf8(FileBytes(env.ProgramDir() + u'/' + f));
        return text;
    }
    int Rows() { return Run({"db-page", env.ProgramDir(), "0", "0"}).Json().value("nRecCount").toInt(); }
    QJsonArray Users() { return Run({"db-users", env.ProgramDir()}).Json().value("users").toArray(); }

    testsupport::TestEnv env;
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

// A ward's archive (every trace version the readers take, old flat layouts, copies of folders and
// traces made by hand) rebuilt by the real program code: one row per exam, the two patients an old
// station started in the same second both found by name, every file left out named in the log.
TEST_F(ProbeDatabase, ARebuildOverAWardsArchiveGivesEveryExamItsRow) {
    ASSERT_EQ(Run({"db-init", env.ProgramDir()}).exitCode, 0);
    const testsupport::WardArchive ward = testsupport::WriteWardArchive(Archive());
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_TRUE(rebuild.Json().value("rebuilt").toBool());
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), ward.names.size());
    for (const char* name : {"Lea Roth", "Mia Stein", "Uta", "Vera"})
        EXPECT_EQ(Run({"db-query", env.ProgramDir(), "sName", name}).Json().value("count").toInt(), 1)
            << name;
    QString text;
    for (const QString& f : QDir(env.ProgramDir()).entryList({"err-*.log"}, QDir::Files))
        text += QString::fromLatin1(Bytes(env.ProgramDir() + u'/' + f));
    for (const QString& rel : ward.leftOut + ward.copies)
        EXPECT_TRUE(text.contains(rel + " : left out, ")) << rel.toStdString();
}

// Exams 1 Anna, 2 Maria, 3 Anna archived; 2 deleted; the rebuild; Anna archived again that day: the
// new exam is number 4 under a name of its own, exam 3's recording stays as it was, and no two rows
// name one file.
TEST_F(ProbeDatabase, AnExamArchivedAfterARebuildReplacesNoRecording) {
    const vb::Date t = vb::MakeDate(2024, 1, 10, 8, 0, 0);
    const QString anna = Recording("Anna Berg", t, 1), maria = Recording("Maria", t + 0.1, 2);
    QStringList paths;
    for (const QString& stem : {anna, maria, anna}) {
        const auto run = Run({"archive", env.ProgramDir(), stem});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        paths << run.Json().value("row").toObject().value("sFilePath").toString();
    }
    ASSERT_TRUE(paths[2].startsWith("2024/01/3-Anna Berg-")) << paths.join(u' ').toStdString();
    const QByteArray third = Bytes(Archive() + u'/' + paths[2] + ".trc");
    ASSERT_EQ(Run({"db-del", env.ProgramDir(), "2"}).Json().value("deleted").toInt(), 1);
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 2);
    const auto again = Run({"archive", env.ProgramDir(), anna});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.Json().value("nExamID").toInt(), 4);
    const QString fourth = again.Json().value("row").toObject().value("sFilePath").toString();
    EXPECT_NE(fourth, paths[2]);
    EXPECT_EQ(Bytes(Archive() + u'/' + paths[2] + ".trc"), third) << "exam 3's recording was replaced";
    EXPECT_EQ(Run({"db-get", env.ProgramDir(), "3"}).Json().value("sFilePath").toString(), paths[2]);
    EXPECT_EQ(Run({"db-get", env.ProgramDir(), "4"}).Json().value("sFilePath").toString(), fourth);
    EXPECT_EQ(Rows(), 3);
}

// A rebuild killed (SIGKILL) at several moments, from the start of its scan to its last row: the
// next start keeps every exam row and user, Users.100 stays byte for byte, and what the killed
// rebuild left is gone and never taken for the database.
TEST_F(ProbeDatabase, ARebuildKilledAtAnyMomentLeavesTheRowsAndUsersAsTheyWere) {
    ASSERT_EQ(Run({"db-init", env.ProgramDir()}).exitCode, 0);
    constexpr int kExams = 240;
    for (int k = 1; k <= kExams; ++k) {
        testsupport::TrcContent c;
        c.flags = {1, 0, 0, 0, 0, 0};
        c.channels[0] = testsupport::Pattern(60, k);
        c.editHead = [k](QByteArray& f) {
            testsupport::PutText(f, testsupport::trcoff::kName, 60, QByteArray("P") + QByteArray::number(k));
            testsupport::PutDate(f, testsupport::trcoff::kStart2,
                                 vb::MakeDate(2024, 2, 1, 0, 0, 0) + k / 1440.0);
            testsupport::PutText(f, testsupport::trcoff::kStation, 40, "ward");
        };
        ASSERT_TRUE(QDir().mkpath(Archive() + "/2024/02"));
        ASSERT_TRUE(testsupport::WriteFile(Archive() + QStringLiteral("/2024/02/%1-P%1-20240201.trc").arg(k),
                                           testsupport::BuildTrc30(c)));
    }
    ASSERT_TRUE(
        testsupport::WriteFile(Archive() + "/Users.100", testsupport::UserRecord("Anna", "a1", 1, 3) +
                                                             testsupport::UserRecord("Bert", "b2", 2, 1) +
                                                             testsupport::UserRecord("Cleo", "c3", 3, 0)));
    const auto first = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(first.Json().value("rowsAfter").toInt(), kExams) << first.err.toStdString();
    const QJsonArray users = Users();
    ASSERT_EQ(users.size(), 3);
    const QByteArray mirror = Bytes(Archive() + "/Users.100");
    for (const char* moment :
         {"Searching files...", "Exam : Get Files = 1,", "Exam : Get Files = 120,", "Exam : Add Records = 1 ",
          "Exam : Add Records = 120 ", "Exam : Add Records = 240 "}) {
        SCOPED_TRACE(moment);
        ASSERT_NO_FATAL_FAILURE(KillAt({"rebuild", env.ProgramDir()}, moment));
        EXPECT_EQ(Rows(), kExams);
        EXPECT_EQ(Users(), users);
        EXPECT_EQ(Bytes(Archive() + "/Users.100"), mirror);
        QStringList left;
        for (QDirIterator it(Archive(), QDir::Files | QDir::Hidden); it.hasNext();)
            if (const QString f = it.next(); QFileInfo(f).fileName().startsWith(u'.')) left << f;
        EXPECT_EQ(left, QStringList());
    }
    // A power cut during the start's own rebuild (no database beside an archive that holds data):
    // the next start builds it again, whole, with every user.
    ASSERT_TRUE(QFile::remove(Archive() + "/exam.sqlite"));
    for (const char* moment : {"Exam : Get Files = 120,", "Exam : Add Records = 240 "}) {
        SCOPED_TRACE(moment);
        ASSERT_NO_FATAL_FAILURE(KillAt({"db-init", env.ProgramDir()}, moment));
        EXPECT_FALSE(QFileInfo::exists(Archive() + "/exam.sqlite"))
            << "an unfinished database was put in place";
    }
    EXPECT_EQ(Rows(), kExams);
    EXPECT_EQ(Users(), users);
    const auto last = Run({"rebuild", env.ProgramDir()});
    EXPECT_EQ(last.Json().value("rowsAfter").toInt(), kExams);
    EXPECT_EQ(Run({"db-get", env.ProgramDir(), "240"}).Json().value("sName").toString(), "P240");
}

// A start with no database beside an archive of exams whose own rebuild cannot complete (the users'
// mirror cannot be read): no database is made, so none is taken as whole later; the start that can
// read the mirror builds it with every exam and user.
TEST_F(ProbeDatabase, AStartWhoseOwnRebuildFailsMakesNoEmptyDatabase) {
    constexpr int kExams = 12;
    ASSERT_TRUE(QDir().mkpath(Archive() + "/2024/02"));
    for (int k = 1; k <= kExams; ++k) {
        testsupport::TrcContent c;
        c.flags = {1, 0, 0, 0, 0, 0};
        c.channels[0] = testsupport::Pattern(60, k);
        c.editHead = [k](QByteArray& f) {
            testsupport::PutText(f, testsupport::trcoff::kName, 60, QByteArray("P") + QByteArray::number(k));
            testsupport::PutDate(f, testsupport::trcoff::kStart2, vb::MakeDate(2024, 2, 1, 0, k, 0));
        };
        ASSERT_TRUE(testsupport::WriteFile(Archive() + QStringLiteral("/2024/02/%1-P%1-20240201.trc").arg(k),
                                           testsupport::BuildTrc30(c)));
    }
    ASSERT_TRUE(QDir().mkpath(Archive() + "/Users.100"));
    for (int i = 0; i < 2; ++i) {
        const auto start = Run({"db-init", env.ProgramDir()});
        EXPECT_FALSE(start.Json().value("bInitOK").toBool()) << start.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Archive() + "/exam.sqlite")) << "an empty database was made";
    }
    ASSERT_TRUE(QDir(Archive() + "/Users.100").removeRecursively());
    const QByteArray users =
        testsupport::UserRecord("Anna", "a1", 1, 3) + testsupport::UserRecord("Bert", "b2", 2, 1);
    ASSERT_TRUE(testsupport::WriteFile(Archive() + "/Users.100", users));
    EXPECT_TRUE(Run({"db-init", env.ProgramDir()}).Json().value("bInitOK").toBool());
    EXPECT_EQ(Rows(), kExams);
    EXPECT_EQ(Users().size(), 2);
    // (Written again with the passwords hashed, both users in it.)
    EXPECT_EQ(Bytes(Archive() + "/Users.100").size(), users.size());
}

TEST_F(ProbeDatabase, StationsAddingAtOnceGetDistinctIdsInOneSequence) {
    const auto init = Run({"db-init", env.ProgramDir()});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_EQ(init.Json().value("kind").toString(), "Access");
    EXPECT_EQ(init.Json().value("version").toString(), "1.2");
    EXPECT_TRUE(init.Json().value("bInitOK").toBool());

    constexpr int kStations = 8;
    std::vector<QProcess*> running;
    for (int i = 0; i < kStations; ++i)
        running.push_back(
            Start({"db-add", env.ProgramDir(),
                   QStringLiteral(R"({"sName":"St%1","sID":"X%1","tStart":"2024-05-0%2 08:00:00"})")
                       .arg(i)
                       .arg(i % 9 + 1)}));
    std::set<int> ids;
    for (QProcess* p : running) {
        ASSERT_TRUE(p->waitForFinished(60000));
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QJsonObject o = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
        ids.insert(o.value("nExamID").toInt());
        EXPECT_TRUE(o.value("sFilePath").toString().startsWith("2024/05/"))
            << o.value("sFilePath").toString().toStdString();
    }
    EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    const auto page = Run({"db-page", env.ProgramDir(), "2", "0"});
    ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
    EXPECT_EQ(page.Json().value("nRecCount").toInt(), kStations);
    EXPECT_EQ(page.Json().value("rows").toArray().size(), kStations);

    const auto get = Run({"db-get", env.ProgramDir(), "3"});
    ASSERT_EQ(get.exitCode, 0);
    EXPECT_TRUE(get.Json().value("sName").toString().startsWith("St"));

    const auto query = Run({"db-query", env.ProgramDir(), "sBaseID", "X"});
    ASSERT_EQ(query.exitCode, 0);
    EXPECT_EQ(query.Json().value("count").toInt(), kStations);
    EXPECT_EQ(Run({"db-query", env.ProgramDir(), "sID", "X"}).Json().value("count").toInt(), 0)
        << "a name that is no column finds nothing";
}

TEST_F(ProbeDatabase, AProgramFolderWithoutConnectionFileAddsNothing) {
    QFile::remove(env.ProgramDir() + "/db.cfg");
    // The program ends at the missing file; nothing is added, no database is made.
    EXPECT_FALSE(Run({"db-init", env.ProgramDir()}).Json().value("bInitOK").toBool());
    EXPECT_FALSE(Run({"db-add", env.ProgramDir(), "{}"}).Json().contains("nExamID"));
    EXPECT_FALSE(QFile::exists(env.DataDir() + "/fmfiles/exam.sqlite"));
}

// A recording archived from outside: the new exam's number, its files in the archive tree
// (the analysis file copied beside the trace) and its row; the source stays where it was.
TEST_F(ProbeDatabase, ArchivesARecordingWithItsAnalysis) {
    const testsupport::RealCtg ctg = monitorsim::SyntheticCtg();
    const QString stem = env.Root() + QStringLiteral("/rec/train01");
    ASSERT_TRUE(QDir().mkpath(env.Root() + QStringLiteral("/rec")));
    for (const auto& [ext, bytes] :
         {std::pair{".trc", testsupport::RealCtgTrace(ctg, vb::MakeDate(2024, 4, 30, 8, 0, 0))},
          std::pair{".rpt1", QByteArray("analysis")}}) {
        QFile f(stem + QLatin1String(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto run = Run({"archive", env.ProgramDir(), stem});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject o = run.Json();
    EXPECT_EQ(o.value("nExamID").toInt(), 1);
    const QJsonObject row = o.value("row").toObject();
    EXPECT_TRUE(row.value("sFilePath").toString().startsWith("2024/04/1-"));
    EXPECT_EQ(row.value("nTimeLen").toInt(), ctg.fhr1.size());
    EXPECT_EQ(row.value("tStart").toString(), "2024-04-30 08:00:00");
    const QJsonArray files = o.value("files").toArray();
    ASSERT_EQ(files.size(), 2);
    const QString t = env.DataDir() + QStringLiteral("/fmfiles/") + row.value("sFilePath").toString();
    EXPECT_EQ(files[0].toString(), t + ".trc");
    EXPECT_EQ(files[1].toString(), t + ".rpt1");
    EXPECT_TRUE(QFileInfo::exists(t + ".trc"));
    EXPECT_TRUE(QFileInfo::exists(stem + ".trc"));

    const auto missing = Run({"archive", env.ProgramDir(), env.Root() + QStringLiteral("/rec/none")});
    EXPECT_NE(missing.exitCode, 0);
}

// The archive's care from outside: a backup into a folder inside the archive is refused with its
// message; a rebuild gives each exam once also with a copy of the archive standing inside it; a
// backup that cannot copy a file says so and keeps the stored time; the folder check leaves the
// target of a link planted in the folder as it was.
TEST_F(ProbeDatabase, BackupRebuildAndFolderCheckAnswerFromOutside) {
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(2));
    const QString archive = env.DataDir() + QStringLiteral("/fmfiles");
    const QString inside = archive + QStringLiteral("/Backup");

    const auto refused = Run({"backup", env.ProgramDir(), inside});
    ASSERT_EQ(refused.exitCode, 0) << refused.err.toStdString();
    EXPECT_EQ(refused.Json().value("outcome").toString(), "refused");
    const QString message = refused.Json().value("message").toString();
    EXPECT_TRUE(message.startsWith(inside + "\r\n")) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(inside));

    const QString outside = env.Root() + QStringLiteral("/Backup");
    const auto backup = Run({"backup", env.ProgramDir(), outside});
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_EQ(backup.Json().value("outcome").toString(), "done");
    EXPECT_EQ(backup.Json().value("failed").toInt(), 0);
    EXPECT_GE(backup.Json().value("copied").toInt(), 4);  // two traces, the database, the users
    const QString stored = backup.Json().value("lastBackup").toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_EQ(QFileInfo(outside + QStringLiteral("/exam.sqlite")).permissions().toInt() & 0x0077, 0);

    // The backup moved into the archive by hand: its traces are copies of the archive's own.
    ASSERT_TRUE(QDir().rename(outside, inside));
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_TRUE(rebuild.Json().value("rebuilt").toBool());
    EXPECT_EQ(rebuild.Json().value("rowsBefore").toInt(), 2);
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 2);

    // A folder stands where the backup's copy of the user file belongs.
    const QString other = env.Root() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/Users.100/x")));
    const auto failed = Run({"backup", env.ProgramDir(), other});
    ASSERT_EQ(failed.exitCode, 0) << failed.err.toStdString();
    EXPECT_EQ(failed.Json().value("outcome").toString(), "failed");
    EXPECT_EQ(failed.Json().value("failed").toInt(), 1);
    EXPECT_TRUE(failed.Json().value("message").toString().contains("Users.100"));
    EXPECT_EQ(failed.Json().value("lastBackup").toString(), stored);
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/exam.sqlite"))) << "the run went on";

    const QString checked = env.Root() + QStringLiteral("/checked");
    ASSERT_TRUE(QDir().mkpath(checked));
    QFile target(env.Root() + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("twenty-three bytes here");
    target.close();
    for (int s = 0; s < 3; ++s)
        (void)QFile::link(target.fileName(), checked + QStringLiteral("/test-") +
                                                 QDateTime::currentDateTime().addSecs(s).toString(
                                                     QStringLiteral("yyyyMMdd-HHmmss")));
    const auto check = Run({"folder-check", checked});
    ASSERT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_TRUE(check.Json().value("writable").toBool());
    EXPECT_EQ(QFileInfo(target.fileName()).size(), 23);
    EXPECT_FALSE(
        Run({"folder-check", target.fileName() + QStringLiteral("/sub")}).Json().value("writable").toBool());
}

// The archive setting in the form a share takes ("\\server\share\fmfiles", which is "//server/..."
// here): the rebuild at start and the rebuild command give rows whose files are where they say.
TEST_F(ProbeDatabase, RowsRebuiltUnderTheSharesFormOfTheSettingOpen) {
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(2));
    const QString archive = env.DataDir() + QStringLiteral("/fmfiles");
    QString share = archive;
    share.replace(u'/', u'\\');
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("Database"), QStringLiteral("sDBPath"),
                             u'\\' + share);
    const auto rowsOpen = [&](const char* when) {
        for (int id = 1; id <= 2; ++id) {
            const auto got = Run({"db-get", env.ProgramDir(), QString::number(id)});
            ASSERT_EQ(got.exitCode, 0) << when << ": " << got.err.toStdString();
            const QString path = got.Json().value("sFilePath").toString();
            EXPECT_TRUE(path.startsWith("2024/04/")) << when << ": " << path.toStdString();
            EXPECT_TRUE(QFileInfo(archive + u'/' + path + ".trc").isFile())
                << when << ": " << path.toStdString();
        }
    };
    // A start that finds no database fills a new one from the traces.
    ASSERT_TRUE(QFile::remove(archive + QStringLiteral("/exam.sqlite")));
    rowsOpen("after the start's rebuild");
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 2);
    rowsOpen("after the rebuild command");
}

// A backup into the folder that holds the archive, where an old copy of the archive stands inside
// the archive under the archive's own name, is refused: the live database and users' file stay as
// they were, and nothing is made beside the archive.
TEST_F(ProbeDatabase, ABackupAroundTheArchiveIsRefusedAndTheLiveFilesStay) {
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(3));
    const QString parent = env.DataDir(), archive = parent + QStringLiteral("/fmfiles");
    ASSERT_NO_FATAL_FAILURE(OldCopyInside(archive));
    const QByteArray users = FileBytes(archive + "/Users.100"),
                     database = FileBytes(archive + "/exam.sqlite");
    const auto refused = Run({"backup", env.ProgramDir(), parent});
    ASSERT_EQ(refused.exitCode, 0) << refused.err.toStdString();
    EXPECT_EQ(refused.Json().value("outcome").toString(), "refused");
    EXPECT_EQ(FileBytes(archive + "/Users.100"), users);
    EXPECT_EQ(FileBytes(archive + "/exam.sqlite"), database);
    EXPECT_FALSE(QFileInfo::exists(parent + "/2024"));
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    EXPECT_EQ(rebuild.Json().value("rowsBefore").toInt(), 3);
}

// The archive's parent seen through an overlay (the same inodes under another device number), with
// an old copy of the archive standing inside it under its own name: a backup around the archive
// or inside it that way is refused, the live database and users' file stay, nothing is made, and
// no mark of the run is left.
TEST_F(ProbeDatabase, ABackupThroughAnOverlayOfTheArchivesParentIsRefusedAndTheLiveFilesStay) {
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(3));
    const QString parent = env.DataDir(), archive = parent + QStringLiteral("/fmfiles");
    const QString view = env.Root() + QStringLiteral("/view");
    const testsupport::OverlayMount overlay(parent, env.Root() + QStringLiteral("/overlay"), view);
    MOUNT_OR_SKIP(overlay);
    ASSERT_NO_FATAL_FAILURE(OldCopyInside(archive));
    const QByteArray users = FileBytes(archive + "/Users.100"),
                     database = FileBytes(archive + "/exam.sqlite");
    for (const QString& target : {view, view + "/fmfiles", view + "/fmfiles/2024/Backup"}) {
        const auto refused = Run({"backup", env.ProgramDir(), target});
        ASSERT_EQ(refused.exitCode, 0) << refused.err.toStdString();
        EXPECT_EQ(refused.Json().value("outcome").toString(), "refused") << target.toStdString();
    }
    EXPECT_EQ(FileBytes(archive + "/Users.100"), users);
    EXPECT_EQ(FileBytes(archive + "/exam.sqlite"), database);
    EXPECT_FALSE(QFileInfo::exists(parent + "/2024"));
    EXPECT_FALSE(QFileInfo::exists(archive + "/2024/Backup"));
    EXPECT_EQ(QDir(archive).entryList({".calvora-mark-*"}, QDir::Files | QDir::Hidden), QStringList());
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    EXPECT_EQ(rebuild.Json().value("rowsBefore").toInt(), 3);
}

// Every trace the rebuild meets is an exam that opens, copies and goes from its row, or a line in
// the log that names it: upper-case extensions from FAT media, names at the archive's top holding
// a backslash or a byte that is no text; a trace whose readable path is too long for its column is
// named. A delete that cannot remove a file keeps the row and tells which file; a copy of an exam
// whose files are gone copies nothing.
// Targets that hold the archive, or its year folder, under a mount of another device (an overlay of
// the archive's parent, its top the target; an overlay of the year folder): refused before
// anything is made, no last-backup time set, the archive's parent and year folder as they were.
TEST_F(ProbeDatabase, ABackupIntoAMountShowingTheArchiveOrAFolderOfItIsRefused) {
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(2));
    const QString parent = env.DataDir(), archive = parent + QStringLiteral("/fmfiles");
    const QString year = archive + QStringLiteral("/2024");
    const testsupport::OverlayMount aroundView(parent, env.Root() + QStringLiteral("/overlay-p"),
                                               env.Root() + QStringLiteral("/view-p"));
    MOUNT_OR_SKIP(aroundView);
    const testsupport::OverlayMount yearView(year, env.Root() + QStringLiteral("/overlay-y"),
                                             env.Root() + QStringLiteral("/view-y"));
    MOUNT_OR_SKIP(yearView);
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const QStringList parentBefore = entries(parent), yearBefore = entries(year);
    for (const QString& target :
         {env.Root() + QStringLiteral("/view-p"), env.Root() + QStringLiteral("/view-y")}) {
        const auto refused = Run({"backup", env.ProgramDir(), target});
        ASSERT_EQ(refused.exitCode, 0) << refused.err.toStdString();
        EXPECT_EQ(refused.Json().value("outcome").toString(), "refused") << target.toStdString();
        EXPECT_EQ(refused.Json().value("lastBackup").toString(), QString()) << target.toStdString();
    }
    EXPECT_EQ(entries(parent), parentBefore);
    EXPECT_EQ(entries(year), yearBefore);
}

TEST_F(ProbeDatabase, EveryTraceTheRebuildMeetsOpensCopiesAndDeletesFromItsRowOrIsNamed) {
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(5, true));
    const QString archive = env.DataDir() + QStringLiteral("/fmfiles");
    const QByteArray bytes = mdlFunLib::PathBytes(archive);
    QStringList stems;
    for (int id = 1; id <= 5; ++id)
        stems << Run({"db-get", env.ProgramDir(), QString::number(id)}).Json().value("sFilePath").toString();
    const QByteArray longName = "9-" + QByteArray(30, '\xe9');
    struct Move {
        QByteArray to;
        bool bUpper;
        QString row;  // the row the rebuild gives it; empty: none
    };
    const Move moves[] = {{stems[0].toLatin1(), true, stems[0]},
                          {"8-A\\B", false, QStringLiteral("8-A\\B")},
                          {"7-Ren\xe9"
                           "e",
                           false, QStringLiteral("7-Ren\\xE9e")},
                          {longName, false, QString()}};
    for (int i = 0; i < 4; ++i)
        for (const char* ext : {".trc", ".mvs", ".nbp"}) {
            const QByteArray from = mdlFunLib::PathBytes(archive + u'/' + stems[i] + QLatin1String(ext));
            const QByteArray to =
                bytes + '/' + moves[i].to + (moves[i].bUpper ? QByteArray(ext).toUpper() : QByteArray(ext));
            if (QFileInfo::exists(QString::fromLatin1(from)))
                ASSERT_EQ(::rename(from.constData(), to.constData()), 0) << to.constData();
        }
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 4);
    const QString logText = ErrorLogText();
    EXPECT_TRUE(logText.contains("9-" + QString("\\xE9").repeated(30) + ".trc")) << logText.toStdString();
    // (Qt's clean-up cannot name them.)
    for (const char* ext : {".trc", ".mvs", ".nbp"}) ::unlink((bytes + '/' + longName + ext).constData());
    // The rows keep the numbers their files' names carry.
    std::map<QString, int> ids;
    for (const QJsonValue& r : Run({"db-page", env.ProgramDir(), "0", "0"}).Json().value("rows").toArray())
        ids[r.toObject().value("sFilePath").toString()] = r.toObject().value("nExamID").toString().toInt();
    ASSERT_EQ(ids.size(), 4U);
    const QString stick = env.Root() + QStringLiteral("/stick");
    for (int i = 0; i < 3; ++i) {
        const QString& row = moves[i].row;
        SCOPED_TRACE(row.toStdString());
        ASSERT_EQ(ids.count(row), 1U);
        const QString id = QString::number(ids[row]);
        const auto open = Run({"exam-open", env.ProgramDir(), id});
        ASSERT_EQ(open.exitCode, 0) << open.err.toStdString();
        EXPECT_TRUE(open.Json().value("opens").toBool()) << open.out.toStdString();
        EXPECT_GT(open.Json().value("dots").toInt(), 3000);
        EXPECT_EQ(Run({"exam-copy", env.ProgramDir(), id, stick}).Json().value("copied").toInt(), 1);
        const auto del = Run({"exam-delete", env.ProgramDir(), id});
        EXPECT_TRUE(del.Json().value("deleted").toBool()) << del.out.toStdString();
        EXPECT_EQ(del.Json().value("shown").toArray().size(), 0);
    }
    std::vector<mdlFunLib::FolderEntry> left;
    ASSERT_TRUE(mdlFunLib::ListFolder(archive, left));
    for (const auto& e : left)
        EXPECT_FALSE(e.sName.startsWith("7-") || e.sName.startsWith("8-") ||
                     e.sName.startsWith(stems[0].section(u'/', -1)))
            << mdlFunLib::ReadablePath(e.sName).toStdString();
    std::vector<mdlFunLib::FolderEntry> copied;
    ASSERT_TRUE(mdlFunLib::ListFolder(stick, copied));
    EXPECT_EQ(copied.size(), 3U);
    // (Qt's clean-up cannot name them.)
    std::filesystem::remove_all(mdlFunLib::PathBytes(stick).toStdString());

    // The last exam: its trace cannot be removed. The row and the trace stay, the user is told
    // which file (the probe's bare program folder has no texts).
    const QString last = stems[4];
    const int lastId = ids.at(last);
    {
        const testsupport::Unremovable held(mdlFunLib::PathBytes(archive + u'/' + last + ".trc"));
        if (!held.Held()) GTEST_SKIP() << "no file can be held against a delete on this file system";
        const auto kept = Run({"exam-delete", env.ProgramDir(), QString::number(lastId)});
        ASSERT_EQ(kept.exitCode, 0) << kept.err.toStdString();
        EXPECT_FALSE(kept.Json().value("deleted").toBool());
        EXPECT_EQ(kept.Json().value("rowsAfter").toInt(), 1);
        const QJsonArray shown = kept.Json().value("shown").toArray();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].toString().contains(archive + u'/' + last + ".trc"))
            << shown[0].toString().toStdString();
    }
    EXPECT_TRUE(Run({"exam-open", env.ProgramDir(), QString::number(lastId)}).Json().value("opens").toBool());
    // A copy of an exam whose files are gone copies nothing.
    ASSERT_TRUE(QFile::remove(archive + u'/' + last + ".trc"));
    EXPECT_EQ(
        Run({"exam-copy", env.ProgramDir(), QString::number(lastId), stick}).Json().value("copied").toInt(),
        0);
}

// Every version of the trace file, short and long (a twenty-minute recording of an old version is
// some 3 kB, less than a 3.0 head): each the rebuild gives a row (a 2.3 head holds no record it
// reads) opens from it with all its dots, as the archive window opens it (writable, as the setting
// is by default), and the archive's files are the same entries with the same bytes afterwards.
TEST_F(ProbeDatabase, EveryTraceVersionAtEveryLengthOpensWholeFromItsRowAndStaysAsItWas) {
    ASSERT_EQ(Run({"db-init", env.ProgramDir()}).exitCode, 0);
    const QString folder = Archive() + QStringLiteral("/2024/03");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Exam {
        int nVer;
        int64_t nDots;
    };
    std::map<int, Exam> exams;
    int id = 0;
    for (const int nVer : testsupport::kTrcVersions)
        for (const int64_t nDots : {10, 60, 600, 3600}) {
            ++id;
            ASSERT_TRUE(testsupport::WriteFile(
                folder + u'/' + QString::number(id) + QStringLiteral("-Pat-20240305.trc"),
                testsupport::BuildTrcOfVersion(nVer, nDots, id)));
            if (nVer != 23) exams[id] = {nVer, nDots};
        }
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    const int nRows = static_cast<int>(exams.size());
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), nRows);
    // Every entry of the archive with its bytes, the database's own files left out.
    const auto snapshot = [&] {
        std::map<QString, QByteArray> files;
        QDirIterator it(Archive() + QStringLiteral("/2024"), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            files[f] = FileBytes(f);
        }
        return files;
    };
    // What stands at an exam's name and is no file of it (a link to another exam's trace) stays too.
    const QString link = folder + QStringLiteral("/1-Pat-20240305.mvs");
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/2-Pat-20240305.trc"), link));
    const auto before = snapshot();
    QStringList args{"exams-open", env.ProgramDir()};
    for (const auto& [n, exam] : exams) args << QString::number(n);
    const auto open = Run(args);
    ASSERT_EQ(open.exitCode, 0) << open.err.toStdString();
    const QJsonArray opened = QJsonDocument::fromJson(open.out).array();
    ASSERT_EQ(opened.size(), nRows) << open.out.toStdString();
    qsizetype k = 0;
    for (const auto& [n, exam] : exams) {
        const QJsonObject o = opened[k++].toObject();
        EXPECT_TRUE(o.value("opens").toBool()) << "version " << exam.nVer << ", " << exam.nDots << " dots";
        EXPECT_EQ(o.value("dots").toInteger(), testsupport::DotsRead(exam.nVer, exam.nDots))
            << "version " << exam.nVer << ", " << exam.nDots << " dots";
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), folder + QStringLiteral("/2-Pat-20240305.trc"));
    EXPECT_EQ(Run({"rebuild", env.ProgramDir()}).Json().value("rowsAfter").toInt(), nRows);
}

// A patient's name holding "?" or "*" is archived under that name, and a delete of its row removes
// exactly its files: a neighbour whose name such a character would match stays whole. A link at one
// of an exam's names goes as the entry it is; the file it leads to, outside the archive, stays.
TEST_F(ProbeDatabase, ADeleteRemovesExactlyTheNamesTheArchiveWrote) {
    const vb::Date t = vb::MakeDate(2024, 3, 5, 8, 0, 0);
    std::map<QString, QJsonObject> archived;
    int nSeed = 0;
    for (const QString name : {"Who?", "WhoX", "Star*Name", "StarLongName"}) {
        const auto run = Run({"archive", env.ProgramDir(), Recording(name, t, nSeed += 3)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        archived[name] = run.Json();
        ASSERT_TRUE(archived[name].value("row").toObject().value("sFilePath").toString().contains(name));
    }
    const auto base = [&](const QString& name) {
        return Archive() + u'/' + archived[name].value("row").toObject().value("sFilePath").toString();
    };
    const QString outside = env.Root() + QStringLiteral("/outside.rpt1");
    ASSERT_TRUE(testsupport::WriteFile(outside, "another patient's analysis"));
    ASSERT_TRUE(QFile::link(outside, base("Star*Name") + ".rpt1"));
    const QByteArray who = FileBytes(base("WhoX") + ".trc"), star = FileBytes(base("StarLongName") + ".trc");
    for (const QString name : {"Who?", "Star*Name"}) {
        SCOPED_TRACE(name.toStdString());
        const auto del =
            Run({"exam-delete", env.ProgramDir(), QString::number(archived[name].value("nExamID").toInt())});
        ASSERT_EQ(del.exitCode, 0) << del.err.toStdString();
        EXPECT_TRUE(del.Json().value("deleted").toBool()) << del.out.toStdString();
        EXPECT_EQ(del.Json().value("shown").toArray().size(), 0) << del.out.toStdString();
        for (const char* ext : {".trc", ".rpt1"})
            EXPECT_FALSE(QFileInfo(base(name) + QLatin1String(ext)).isSymLink() ||
                         QFileInfo::exists(base(name) + QLatin1String(ext)))
                << ext;
    }
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(FileBytes(base("WhoX") + ".trc"), who);
    EXPECT_EQ(FileBytes(base("StarLongName") + ".trc"), star);
    EXPECT_EQ(FileBytes(outside), "another patient's analysis");
    EXPECT_EQ(Run({"rebuild", env.ProgramDir()}).Json().value("rowsAfter").toInt(), 2);
}

// The rebuild does not follow a link to a folder nor enter a hidden one, and says so: each is a
// line in the error log naming it, while the exams beside them get their rows.
TEST_F(ProbeDatabase, EveryFolderTheRebuildLeavesOutIsALineInTheLog) {
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(1));
    const QString elsewhere = env.Root() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(Archive() + QStringLiteral("/.old")));
    for (const QString& f : {elsewhere + QStringLiteral("/7-A-20230101.trc"),
                             Archive() + QStringLiteral("/.old/8-B-20230101.trc")})
        ASSERT_TRUE(testsupport::WriteFile(f, testsupport::BuildTrcOfVersion(30, 60, f.size())));
    ASSERT_TRUE(QFile::link(elsewhere, Archive() + QStringLiteral("/2023")));
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 1);
    const QString log = ErrorLogText();
    EXPECT_TRUE(log.contains(Archive() + QStringLiteral("/2023 : left out, a link to a folder")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(Archive() + QStringLiteral("/.old : left out, a hidden folder")))
        << log.toStdString();
}

// An exam number is read from a file's name as far as a row's number holds it, whatever bytes the
// rest of the name holds: past nine digits a recording archived twice is two exams that both
// rebuild and archive again, and a Latin-1 name keeps its number.
TEST_F(ProbeDatabase, ExamNumbersAreReadFromTheNamesBytesToTheWidthARowHolds) {
    ASSERT_EQ(Run({"db-init", env.ProgramDir()}).exitCode, 0);
    const QString folder = Archive() + QStringLiteral("/2024/03");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/999999999-Old-20240305.trc"),
                                       testsupport::BuildTrcOfVersion(30, 60, 1)));
    const QByteArray latin = mdlFunLib::PathBytes(folder) +
                             "/7-Ren\xe9"
                             "e M\xfc"
                             "ller-20240305.trc";
    {
        // By the name's bytes: Qt's file classes cannot name a file whose name is no text.
        const QByteArray trace = testsupport::BuildTrcOfVersion(30, 60, 2);
        std::FILE* f = std::fopen(latin.constData(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(trace.constData(), 1, static_cast<size_t>(trace.size()), f),
                  static_cast<size_t>(trace.size()));
        std::fclose(f);
    }
    const QString stem = Recording(QStringLiteral("Zoe"), vb::MakeDate(2024, 3, 5, 8, 0, 0), 5);
    for (const int nExpected : {1000000000, 1000000001}) {
        const auto run = Run({"archive", env.ProgramDir(), stem});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.Json().value("nExamID").toInt(), nExpected);
    }
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 4) << ErrorLogText().toStdString();
    for (const int id : {7, 999999999, 1000000000, 1000000001})
        EXPECT_TRUE(Run({"db-get", env.ProgramDir(), QString::number(id)})
                        .Json()
                        .value("sFilePath")
                        .toString()
                        .startsWith(QStringLiteral("2024/03/%1-").arg(id)))
            << id;
    const auto again = Run({"archive", env.ProgramDir(), stem});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.Json().value("nExamID").toInt(), 1000000002);
    // (Qt's clean-up cannot name it.)
    ::unlink(latin.constData());
}

// A trace beside its case twin (a copy from media that keep no case: two recordings), each with
// companions in its own case: each trace gets a row of its own that names exactly its file (the
// twin's row its whole name), opens its own trace, and its copy and delete take only its own
// files; every file of the other stays as it was. A trace in upper case with no twin keeps its
// companions in any case, as before.
TEST_F(ProbeDatabase, ACaseTwinHasARowOfItsOwnAndNeitherRowTakesTheOthersFiles) {
    ASSERT_EQ(Run({"db-init", env.ProgramDir()}).exitCode, 0);
    const QString folder = Archive() + QStringLiteral("/2024/03/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString anna = folder + QStringLiteral("9-Anna-20240305"),
                  berta = folder + QStringLiteral("8-Berta-20240305");
    const std::map<QString, QByteArray> own{{anna + ".trc", testsupport::BuildTrcOfVersion(30, 120, 1)},
                                            {anna + ".nbp", "Anna's NIBP list"}};
    const std::map<QString, QByteArray> twin{{anna + ".TRC", testsupport::BuildTrcOfVersion(30, 150, 2)},
                                             {anna + ".MVS", "the twin's trend"},
                                             {anna + ".RPT1", "the twin's analysis"}};
    const std::map<QString, QByteArray> alone{{berta + ".TRC", testsupport::BuildTrcOfVersion(30, 90, 3)},
                                              {berta + ".mvs", "Berta's trend"}};
    for (const auto* files : {&own, &twin, &alone})
        for (const auto& [path, bytes] : *files)
            ASSERT_TRUE(testsupport::WriteFile(path, bytes)) << path.toStdString();
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    ASSERT_EQ(rebuild.Json().value("rowsAfter").toInt(), 3) << ErrorLogText().toStdString();
    // Which number each trace took (two names claim 9): found by the path its row names.
    std::map<QString, QString> idOf;
    for (const int id : {8, 9, 10})
        idOf[Run({"db-get", env.ProgramDir(), QString::number(id)}).Json().value("sFilePath").toString()] =
            QString::number(id);
    const QString annaId = idOf[QStringLiteral("2024/03/9-Anna-20240305")],
                  twinId = idOf[QStringLiteral("2024/03/9-Anna-20240305.TRC")],
                  bertaId = idOf[QStringLiteral("2024/03/8-Berta-20240305")];
    ASSERT_FALSE(annaId.isEmpty() || twinId.isEmpty() || bertaId.isEmpty()) << ErrorLogText().toStdString();
    // Each row opens its own trace, with its own dots.
    const struct {
        QString id, trace;
        int nDots;
    } opens[]{{annaId, anna + ".trc", 120}, {twinId, anna + ".TRC", 150}, {bertaId, berta + ".TRC", 90}};
    for (const auto& o : opens) {
        const QJsonObject open = Run({"exam-open", env.ProgramDir(), o.id}).Json();
        EXPECT_EQ(open.value("trace").toString(), o.trace) << o.id.toStdString();
        EXPECT_EQ(open.value("dots").toInt(), o.nDots) << o.id.toStdString();
    }
    // Each copy takes exactly its own files.
    const struct {
        QString id;
        QStringList files;
    } copies[]{{annaId, {"9-Anna-20240305.nbp", "9-Anna-20240305.trc"}},
               {twinId, {"9-Anna-20240305.MVS", "9-Anna-20240305.RPT1", "9-Anna-20240305.TRC"}},
               {bertaId, {"8-Berta-20240305.TRC", "8-Berta-20240305.mvs"}}};
    for (const auto& c : copies) {
        const QString stick = env.Root() + QStringLiteral("/stick-") + c.id;
        EXPECT_EQ(Run({"exam-copy", env.ProgramDir(), c.id, stick}).Json().value("copied").toInt(),
                  c.files.size())
            << c.id.toStdString();
        EXPECT_EQ(QDir(stick).entryList(QDir::Files, QDir::Name), c.files) << c.id.toStdString();
    }
    // Deleting either leaves every byte of the other; the twin's row still opens its own trace.
    const auto del = Run({"exam-delete", env.ProgramDir(), annaId});
    EXPECT_TRUE(del.Json().value("deleted").toBool()) << del.out.toStdString();
    for (const auto& [path, bytes] : own) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const auto* files : {&twin, &alone})
        for (const auto& [path, bytes] : *files) EXPECT_EQ(Bytes(path), bytes) << path.toStdString();
    EXPECT_EQ(Run({"exam-open", env.ProgramDir(), twinId}).Json().value("dots").toInt(), 150);
    const auto delTwin = Run({"exam-delete", env.ProgramDir(), twinId});
    EXPECT_TRUE(delTwin.Json().value("deleted").toBool()) << delTwin.out.toStdString();
    for (const auto& [path, bytes] : twin) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const auto& [path, bytes] : alone) EXPECT_EQ(Bytes(path), bytes) << path.toStdString();
}

// Folders standing at the next exam's names (made by hand, or left by a copy) are passed over: the
// archive takes the next free number, at its first try, and the folders stay as they were.
TEST_F(ProbeDatabase, AFolderAtTheNextExamsNameIsPassedOverAndTheArchiveGoesOn) {
    const QString stem = Recording(QStringLiteral("Anna"), vb::MakeDate(2024, 3, 5, 8, 0, 0), 3);
    // The name carries the day of the archive (both days, should the run cross midnight).
    QStringList planted;
    for (const QDate day : {QDate::currentDate(), QDate::currentDate().addDays(1)})
        planted << Archive() + QStringLiteral("/2024/03/1-Anna-%1.trc/inside").arg(day.toString(u"yyyyMMdd"));
    for (const QString& p : planted) ASSERT_TRUE(QDir().mkpath(p));
    const auto run = Run({"archive", env.ProgramDir(), stem});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << ErrorLogText().toStdString();
    EXPECT_EQ(run.Json().value("nExamID").toInt(), 2);
    EXPECT_EQ(run.Json().value("files").toArray().size(), 1);
    for (const QString& p : planted) EXPECT_TRUE(QFileInfo(p).isDir()) << p.toStdString();
    EXPECT_EQ(Rows(), 1);
}

// Copy to takes an exam's own files only: a link at one of its names, to another patient's file in
// the archive, is not copied as this exam's, and the copy counts what arrived.
TEST_F(ProbeDatabase, CopyToNeverTakesAFileThroughALink) {
    const vb::Date t = vb::MakeDate(2024, 3, 5, 8, 0, 0);
    std::vector<QString> bases;
    std::vector<int> ids;
    for (const QString name : {"Anna", "Berta"}) {
        const auto run = Run({"archive", env.ProgramDir(), Recording(name, t, name.size())});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ids.push_back(run.Json().value("nExamID").toInt());
        bases.push_back(Archive() + u'/' + run.Json().value("row").toObject().value("sFilePath").toString());
    }
    ASSERT_TRUE(testsupport::WriteFile(bases[1] + ".mvs", "Berta's trend"));
    ASSERT_TRUE(QFile::link(bases[1] + ".mvs", bases[0] + ".mvs"));
    const QString stick = env.Root() + QStringLiteral("/stick");
    const auto copy = Run({"exam-copy", env.ProgramDir(), QString::number(ids[0]), stick});
    ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    EXPECT_EQ(copy.Json().value("copied").toInt(), 1);
    EXPECT_EQ(QDir(stick).entryList(QDir::Files), QStringList{QFileInfo(bases[0] + ".trc").fileName()});
    EXPECT_TRUE(ErrorLogText().contains(QFileInfo(bases[0]).fileName() + ".mvs"))
        << ErrorLogText().toStdString();
    // The files stand on the stick already and the user keeps them: none arrived, and the copy
    // says so (the window tells the user when nothing arrived).
    const QString onStick = stick + u'/' + QFileInfo(bases[0] + ".trc").fileName();
    ASSERT_TRUE(testsupport::WriteFile(onStick, "kept"));
    const auto kept = Run({"exam-copy", env.ProgramDir(), QString::number(ids[0]), stick});
    EXPECT_EQ(kept.Json().value("copied").toInt(), 0) << kept.out.toStdString();
    EXPECT_EQ(kept.Json().value("shown").toArray().size(), 1);
    EXPECT_EQ(FileBytes(onStick), "kept");
    EXPECT_TRUE(ErrorLogText().contains(" Copy to " + stick + " Fail!")) << ErrorLogText().toStdString();
}

// Names that read alike are exams of their own: a Latin-1 byte beside the four characters of its
// readable form, an extension in upper case beside the same name in lower case (a copy from media
// that keep no case), a name in UTF-8 beside its Latin-1 form. No two rows name one file, each row
// opens its own recording, and deleting a row removes exactly its own files (a case twin's trend is
// spelled in its own case).
TEST_F(ProbeDatabase, NamesThatReadAlikeAreRowsOfTheirOwnAndADeleteTakesOnlyItsOwn) {
    ASSERT_EQ(Run({"db-init", env.ProgramDir()}).exitCode, 0);
    const QByteArray folder = mdlFunLib::PathBytes(Archive()) + "/2024/03/";
    ASSERT_TRUE(QDir().mkpath(Archive() + QStringLiteral("/2024/03")));
    struct Trace {
        QByteArray stem;  // the name's bytes without the extension
        const char* ext;
        const char* trend;
        int nDots;
    };
    const Trace traces[] = {
        {"7-Ren\xe9"
         "e-20240305",
         ".trc", ".mvs", 60},
        {"7-Ren\\xE9e-20240305", ".trc", ".mvs", 90},
        {"9-Anna-20240305", ".trc", ".mvs", 120},
        {"9-Anna-20240305", ".TRC", ".MVS", 150},
        {"5-Zo\xc3\xab-20240305", ".trc", ".mvs", 30},
        {"5-Zo\xeb-20240305", ".trc", ".mvs", 44},
    };
    const auto put = [](const QByteArray& path, const QByteArray& bytes) {
        std::FILE* f = std::fopen(path.constData(), "wb");
        if (f == nullptr) return false;
        const bool ok = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f) ==
                        static_cast<size_t>(bytes.size());
        return std::fclose(f) == 0 && ok;
    };
    const auto bytesOf = [](const QByteArray& path) {
        QByteArray out;
        if (std::FILE* f = std::fopen(path.constData(), "rb")) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                out.append(buf, static_cast<qsizetype>(n));
            std::fclose(f);
        }
        return out;
    };
    // Every file with its bytes: the trace and, for a row's exam, its trend.
    std::map<QByteArray, QByteArray> files;
    for (const Trace& t : traces) {
        files[folder + t.stem + t.ext] = testsupport::BuildTrcOfVersion(30, t.nDots, t.nDots);
        files[folder + t.stem + t.trend] = "trend of " + t.stem + t.ext;
    }
    for (const auto& [path, bytes] : files) ASSERT_TRUE(put(path, bytes)) << path.constData();
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 6) << ErrorLogText().toStdString();
    // Each row opens its own trace: the dots tell them apart.
    std::map<int, int> idByDots;
    QStringList ids;
    std::set<QString> paths;
    for (const QJsonValue& r : Run({"db-page", env.ProgramDir(), "0", "0"}).Json().value("rows").toArray()) {
        ids << r.toObject().value("nExamID").toString();
        paths.insert(r.toObject().value("sFilePath").toString());
    }
    EXPECT_EQ(paths.size(), 6U);
    QStringList args{"exams-open", env.ProgramDir()};
    const QJsonArray opened = QJsonDocument::fromJson(Run(args + ids).out).array();
    ASSERT_EQ(opened.size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        idByDots[opened[i].toObject().value("dots").toInt()] = ids[i].toInt();
    for (const Trace& t : traces) EXPECT_EQ(idByDots.count(t.nDots), 1U) << t.nDots;
    // Deleting one row after another takes exactly its files; every other file stays whole.
    for (const Trace& t : traces) {
        SCOPED_TRACE(t.nDots);
        const auto del = Run({"exam-delete", env.ProgramDir(), QString::number(idByDots[t.nDots])});
        EXPECT_TRUE(del.Json().value("deleted").toBool()) << del.out.toStdString();
        files.erase(folder + t.stem + t.ext);
        files.erase(folder + t.stem + t.trend);
        for (const char* ext : {t.ext, t.trend})
            EXPECT_NE(::access((folder + t.stem + ext).constData(), F_OK), 0) << ext;
        for (const auto& [path, bytes] : files) EXPECT_EQ(bytesOf(path), bytes) << path.constData();
    }
    ::unlink((folder + traces[0].stem + ".trc").constData());
    ::unlink((folder + traces[5].stem + ".trc").constData());
}

// Which files the rebuild takes for one recording: a head that names the monitoring (version 2.6
// and later, with a start) together with the same record is one exam wherever its copies stand;
// a head that names none (before 2.6, or no start) is one exam only as the same bytes. Each pair
// stands in a month folder and in a copy of it, under a name without a number.
TEST_F(ProbeDatabase, TheRebuildMergesOnlyCopiesOfOneRecording) {
    ASSERT_EQ(Run({"db-init", env.ProgramDir()}).exitCode, 0);
    struct Head {
        int nVer = 30;
        bool bStart = true;
        const char* station = "ward-1";
        int32_t nTimeLen = 600;
        const char* name = nullptr;  // the case's name unless given
        int nSeed = 1;
    };
    struct Case {
        const char* name;
        Head a, b;
        int nRows;
    };
    const Case cases[] = {
        {"a", {22}, {22}, 1},                                           // the same bytes
        {"b", {22}, {22, true, "ward-1", 600, nullptr, 2}, 2},          // an old head alike, other dots
        {"c", {}, {30, true, "ward-1", 600, nullptr, 2}, 1},            // one monitoring, dots differ
        {"d", {}, {30, true, "ward-1", 600, "d2"}, 2},                  // another patient's name
        {"e", {}, {30, true, "ward-1", 660}, 2},                        // another length
        {"f", {26}, {26, true, "ward-2"}, 2},                           // another station
        {"g", {30, false}, {30, false, "ward-1", 600, nullptr, 2}, 2},  // no start, other dots
    };
    const auto build = [](const char* sCase, const Head& h) {
        testsupport::TrcContent c;
        c.flags = {1, 1, 1, 1, 0, 0};
        for (const int i : {0, 1, 2, 3})
            c.channels[static_cast<size_t>(i)] = testsupport::Pattern(60, h.nSeed + i);
        c.editHead = [&](QByteArray& f) {
            testsupport::PutText(f, testsupport::trcoff::kName, 60, h.name ? h.name : sCase);
            testsupport::PutDate(f, testsupport::trcoff::kStart2,
                                 h.bStart ? vb::MakeDate(2024, 3, 5, 8, 0, 0) : vb::kNullDate);
            testsupport::PutLong(f, testsupport::trcoff::kTimeLen, h.nTimeLen);
            testsupport::PutText(f, testsupport::trcoff::kStation, 40, h.station);
            testsupport::PutLong(f, testsupport::trcoff::kDevNo, 3);
        };
        if (h.nVer == 30) return testsupport::BuildTrc30(c);
        if (h.nVer >= 26) return testsupport::BuildTrc2627(h.nVer % 10, c);
        return testsupport::BuildTrcBlocks(h.nVer, c);
    };
    for (const char* folder : {"/2024/03", "/2024/03-copy"})
        ASSERT_TRUE(QDir().mkpath(Archive() + QLatin1String(folder)));
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.name) + QStringLiteral(".trc");
        ASSERT_TRUE(
            testsupport::WriteFile(Archive() + QStringLiteral("/2024/03/") + name, build(c.name, c.a)));
        ASSERT_TRUE(
            testsupport::WriteFile(Archive() + QStringLiteral("/2024/03-copy/") + name, build(c.name, c.b)));
    }
    ASSERT_EQ(Run({"rebuild", env.ProgramDir()}).exitCode, 0);
    std::map<QString, int> rowsOf;
    for (const QJsonValue& r : Run({"db-page", env.ProgramDir(), "0", "0"}).Json().value("rows").toArray())
        ++rowsOf[r.toObject().value("sName").toString().left(1)];
    for (const Case& c : cases) EXPECT_EQ(rowsOf[QLatin1String(c.name)], c.nRows) << c.name;
}

// The archive setting "x/.." where x is a link: the database, users' file and signature folder all
// stand where the system takes that path (the parent of the link's target), and the exams archived
// there rebuild.
TEST_F(ProbeDatabase, AnArchiveSettingThroughALinksParentOpensWhereTheSystemTakesIt) {
    const QString real = env.Root() + QStringLiteral("/real"), link = env.DataDir() + QStringLiteral("/x");
    ASSERT_TRUE(QDir().mkpath(real + QStringLiteral("/sub")));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/sub"), link));
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("Database"), QStringLiteral("sDBPath"),
                             link + QStringLiteral("/.."));
    const auto init = Run({"db-init", env.ProgramDir()});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.Json().value("bInitOK").toBool()) << init.out.toStdString();
    EXPECT_TRUE(QFileInfo(real + QStringLiteral("/exam.sqlite")).isFile());
    EXPECT_TRUE(QFileInfo(real + QStringLiteral("/Signature")).isDir());
    EXPECT_FALSE(QFileInfo::exists(env.DataDir() + QStringLiteral("/exam.sqlite")));
    ASSERT_NO_FATAL_FAILURE(ArchiveSyntheticRecording(2));
    const auto rebuild = Run({"rebuild", env.ProgramDir()});
    EXPECT_EQ(rebuild.Json().value("rowsBefore").toInt(), 2);
    EXPECT_EQ(rebuild.Json().value("rowsAfter").toInt(), 2);
    EXPECT_EQ(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("Database"),
                                      QStringLiteral("sDBPath"), QString()),
              link + QStringLiteral("/.."));
}

// The backup stores its folder in the station's settings, as the window's closing does: a link
// standing at the settings file (to a shared file, or pointing nowhere) is never written through
// nor made, and the station's own settings file takes the folder and what the link showed.
TEST_F(ProbeDatabase, TheBackupsSettingNeverReachesALinkAtTheSettingsFile) {
    const QString settings = mdlFunLib::SettingsFile(QStringLiteral("Calvora"));
    ASSERT_TRUE(QDir().mkpath(env.ConfigDir()));
    const QString outside = env.Root() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    for (const bool bDangling : {false, true}) {
        SCOPED_TRACE(bDangling ? "dangling" : "symbolic");
        const QString target = outside + (bDangling ? "/nowhere.ini" : "/shared.ini");
        const QByteArray shared = "[AppAttr]\nsKept=shared\n";
        if (!bDangling) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(shared);
        }
        QFile::remove(settings);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(settings).constData()),
                  0);
        const QString folder = env.Root() + QStringLiteral("/Backup");
        const auto backup = Run({"backup", env.ProgramDir(), folder});
        ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
        EXPECT_EQ(backup.Json().value("outcome").toString(), "done");
        if (bDangling) {
            EXPECT_FALSE(QFileInfo::exists(target)) << "the link's target was made";
        } else {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), shared) << "the link's target was written";
        }
        const QFileInfo own(settings);
        EXPECT_FALSE(own.isSymLink());
        EXPECT_EQ(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                          QStringLiteral("sBackupPath"), QString()),
                  folder);
        if (!bDangling)
            EXPECT_EQ(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                              QStringLiteral("sKept"), QString()),
                      QStringLiteral("shared"));
    }
}

}  // namespace
