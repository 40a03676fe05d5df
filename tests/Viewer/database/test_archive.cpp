// A bed's recording archived into a real database and archive folder (the embedded file and the
// private MariaDB): the archive tree, the row, the files that go with the trace, no row left behind
// by a failed write, archiving the part before a dot, and the automatic archive of an unlinked bed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/BackupRun.h"
#include "Viewer/database/BedDatabase.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Ini.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/Viewer/bed/RecordingFill.h"
#include "tests/Viewer/database/DbFixture.h"
#include "tests/support/EndRequest.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TraceBuilders.h"
#include "tests/support/Unremovable.h"
#include "tests/support/WardArchive.h"

namespace {

// The real database as the beds reach it, counting the exams the beds try to add.
struct CountingPort final : bed::DatabasePort {
    explicit CountingPort(bed::DatabasePort& to) : real(to) {}
    [[nodiscard]] bool bInitOK() const override { return real.bInitOK(); }
    bool PrepareAgain() override { return real.PrepareAgain(); }
    [[nodiscard]] int32_t nAutoArchiveTimer() const override { return real.nAutoArchiveTimer(); }
    [[nodiscard]] QString sDBPath() const override { return real.sDBPath(); }
    int32_t Exam_Add(clsExamInfo& e, bool bNewExamID) override {
        ++nAdds;
        return real.Exam_Add(e, bNewExamID);
    }
    [[nodiscard]] bool NoNumberLeft() const override { return real.NoNumberLeft(); }
    int32_t Exam_Update(const clsExamInfo& e) override { return real.Exam_Update(e); }
    int32_t Exam_Del(int32_t nExamID) override { return real.Exam_Del(nExamID); }
    int32_t Exam_DelRow(int32_t nExamID) override { return real.Exam_DelRow(nExamID); }
    void SetQuiet(bool bQuiet) override { real.SetQuiet(bQuiet); }
    [[nodiscard]] QString QuietFailure() const override { return real.QuietFailure(); }
    bed::DatabasePort& real;
    int nAdds = 0;
};

class ArchiveTest : public dbtest::DbKindTest {
protected:
    void SetUp() override {
        DbKindTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        clock.SetNow(QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0)));
        port = std::make_unique<db::BedDatabase>(*gdb);
        bed::SetDatabasePort(port.get());
        stem = env.ProgramDir() + QStringLiteral("/dev255");
        (void)mdlFunLib::WriteIni(stem + QStringLiteral(".cfg"), QStringLiteral("Monitor"),
                                  QStringLiteral("nNSTTimer"), QStringLiteral("0"));
    }
    void TearDown() override {
        bed::SetDatabasePort(nullptr);
        // Qt's own clean-up cannot name the files some of these tests make.
        if (gdb)
            for (const char* top : {"2024", "2024-copy", "from-usb"})
                std::filesystem::remove_all(
                    mdlFunLib::PathBytes(Archive(QString::fromLatin1(top))).toStdString());
        DbKindTest::TearDown();
    }
    // The live bed as it starts with a recording of nDots seconds on disk from an earlier run.
    std::unique_ptr<clsDevice> LiveBedWithRecording(int32_t nDots, const QString& sName,
                                                    std::optional<vb::Date> tFrom = std::nullopt) {
        {
            clsDevice old;
            old.Init(255, 0, clsDevice::kLive, true, stem, QString());
            bedtest::FillRecording(old, nDots, tFrom.value_or(tStart));
            old.ExamInfo.sName = sName;
            old.GetExamInfo(QStringLiteral("test"));
            EXPECT_TRUE(old.SaveFile());
            EXPECT_TRUE(old.MVSTrend.SaveFile());
            EXPECT_TRUE(old.NIBPList.SaveFile());
        }
        auto bed = std::make_unique<clsDevice>();
        bed->Init(255, 0, clsDevice::kLive, true, stem, QString());
        EXPECT_TRUE(bed->HaveData());
        return bed;
    }
    [[nodiscard]] QString Archive(const QString& rel) const { return gdb->sDBPath + u'/' + rel; }
    // One archived exam of the bed per name, each started a minute after the one before.
    void ArchiveExams(const QStringList& names) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto bed = LiveBedWithRecording(300, names[i], tStart + static_cast<double>(i) / 1440.0);
            ASSERT_TRUE(bed->LockDevice(0));
            ASSERT_TRUE(bed->SaveArchive());
            bed->Clear(true, true);
            ASSERT_TRUE(bed->UnlockDevice());
        }
    }
    // The rows by number (a rebuild keeps the numbers the archive's file names carry).
    std::map<int32_t, clsExamInfo> AllRows() {
        std::map<int32_t, clsExamInfo> rows;
        const int32_t n = Rows();
        for (int32_t id = 1; id <= 2000 && static_cast<int32_t>(rows.size()) < n; ++id) {
            clsExamInfo row;
            if (gdb->Exam_GetOne(id, row)) rows[id] = row;
        }
        EXPECT_EQ(static_cast<int32_t>(rows.size()), n);
        return rows;
    }
    // The rows' archive paths, sorted.
    QStringList RowPaths() {
        QStringList paths;
        for (const auto& [id, row] : AllRows()) paths << row.sFilePath;
        paths.sort();
        return paths;
    }
    // A copy of a file or a folder tree in the archive, by its names' bytes (as cp -a takes them).
    void CopyInArchive(const QString& from, const QString& to) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::copy(mdlFunLib::PathBytes(Archive(from)).toStdString(),
                 mdlFunLib::PathBytes(Archive(to)).toStdString(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    static QByteArray ReadAll(const QString& sFile) {
        QFile f(sFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Runs one statement on the database under test, beside the database object.
    void OnDatabase(const QString& sql) {
        auto link = db::MakeQtLink(GetParam());
        const bool open =
            GetParam() == 0
                ? link->OpenFile(gdb->EmbeddedFile(), 5)
                : link->Open(mdlFunLib::ReadIni(env.ProgramDir() + QStringLiteral("/db.cfg"),
                                                QStringLiteral("MySQL"), QStringLiteral("Init"), QString()),
                             5);
        ASSERT_TRUE(open) << link->LastError().toStdString();
        ASSERT_TRUE(link->Exec(sql)) << sql.toStdString() << ": " << link->LastError().toStdString();
        link->Close();
    }
    int32_t Rows() {
        int32_t n = 0, p = 0, t = 0;
        (void)gdb->Exam_GetInfo(n, p, t);
        return n;
    }
    static void Write(const QString& sFile, const QByteArray& bytes) {
        QFile f(sFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The database gone, as a start finds it.
    void DropLive() {
        gdb->CloseConnect();
        if (GetParam() == 0)
            ASSERT_TRUE(QFile::remove(gdb->EmbeddedFile()));
        else
            dbtest::DropMySqlDatabase(m_sDatabase);
        gdb->bInitOK = false;
    }
    // The database object prepared as its construction prepares it.
    bool Start(const db::Progress& progress = {}) {
        gdb->bInitOK = false;
        return gdb->PrepareNow(progress);
    }

    const vb::Date tStart = vb::MakeDate(2024, 4, 30, 8, 0, 0);
    std::unique_ptr<db::BedDatabase> port;
    QString stem;
};

TEST_P(ArchiveTest, ArchivesTheRecordingIntoTheTreeAndEmptiesTheLiveBed) {
    for (int i = 1; i <= 11; ++i) ASSERT_EQ(Add(dbtest::Exam(QStringLiteral("P%1").arg(i))), i);
    auto bed = LiveBedWithRecording(1000, QStringLiteral("Anna"));
    Write(stem + QStringLiteral(".rpt1"), "analysis");
    ASSERT_TRUE(bed->LockDevice(0));
    ASSERT_TRUE(bed->SaveArchive());
    bed->Clear(true, true);
    ASSERT_TRUE(bed->UnlockDevice());

    const QString t = Archive(QStringLiteral("2024/04/12-Anna-20240506"));
    for (const char* ext : {".trc", ".rpt1", ".mvs", ".nbp"})
        EXPECT_TRUE(QFileInfo::exists(t + QLatin1String(ext))) << ext;
    QFile rpt(t + QStringLiteral(".rpt1"));
    ASSERT_TRUE(rpt.open(QIODevice::ReadOnly));
    EXPECT_EQ(rpt.readAll(), "analysis");

    clsExamInfo row;
    ASSERT_TRUE(gdb->Exam_GetOne(12, row));
    EXPECT_EQ(row.sName, "Anna");
    EXPECT_EQ(row.sFilePath, "2024/04/12-Anna-20240506");
    EXPECT_EQ(row.tStart, tStart);
    EXPECT_EQ(row.nTimeLen, 1000);
    EXPECT_EQ(row.nDevNo, 255);

    clsDevice archived;
    archived.Init(255, 0, clsDevice::kArchive, false, t, QString());
    EXPECT_EQ(archived.CTG.Count(), 1000);
    EXPECT_EQ(archived.MVSTrend.Count(), 10);
    EXPECT_EQ(archived.NIBPList.Count(), 10);
    EXPECT_EQ(archived.ExamInfo.sName, "Anna");

    for (const char* ext : {".trc", ".rpt1", ".mvs", ".nbp", ".lock"})
        EXPECT_FALSE(QFileInfo::exists(stem + QLatin1String(ext))) << ext;
    EXPECT_TRUE(QFileInfo::exists(stem + QStringLiteral(".cfg")));
    EXPECT_FALSE(bed->WaitArchive());

    // Deleting the exam takes every file that went with it.
    ASSERT_EQ(gdb->Exam_Del(12), 1);
    for (const char* ext : {".trc", ".rpt1", ".mvs", ".nbp"})
        EXPECT_FALSE(QFileInfo::exists(t + QLatin1String(ext))) << ext;
}

// The trace cannot be written where the new row points (the month folder takes no new file): the
// row goes again, on every retry, and the recording stays on the bed. The typed name never leads
// the files out of the archive folder.
TEST_P(ArchiveTest, AFailedWriteLeavesNoRowAndKeepsTheRecording) {
    auto bed = LiveBedWithRecording(300, QStringLiteral("../An/na"));
    const QString t = Archive(QStringLiteral("2024/04/1-.Anna-20240506"));
    ASSERT_TRUE(QDir().mkpath(Archive(QStringLiteral("2024/04"))));
    {
        // The folder's own entry held ("<folder>/."): nothing new can be made in it.
        const testsupport::Unremovable held(mdlFunLib::PathBytes(Archive(QStringLiteral("2024/04/."))));
        if (!held.Held()) GTEST_SKIP() << "no folder can be held against new files on this file system";
        for (int attempt = 0; attempt < 3; ++attempt) {
            EXPECT_FALSE(bed->SaveArchive());
            EXPECT_EQ(Rows(), 0);
        }
    }
    EXPECT_EQ(bed->CTG.Count(), 300);
    EXPECT_EQ(bed->ExamInfo.nExamID, 0);
    EXPECT_TRUE(QFileInfo::exists(stem + QStringLiteral(".trc")));
    EXPECT_EQ(QDir(Archive(QStringLiteral("2024/04")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());

    ASSERT_TRUE(bed->SaveArchive());
    EXPECT_EQ(Rows(), 1);
    clsExamInfo row;
    ASSERT_TRUE(gdb->Exam_GetOne(1, row));
    EXPECT_EQ(row.sFilePath, "2024/04/1-.Anna-20240506");
    EXPECT_TRUE(QFileInfo::exists(t + QStringLiteral(".trc")));
}

TEST_P(ArchiveTest, ArchivesThePartBeforeADotAsAnExamOfItsOwn) {
    auto bed = LiveBedWithRecording(1000, QStringLiteral("Anna"));
    ASSERT_TRUE(bed->SaveArchiveBefore(600));
    clsExamInfo row;
    ASSERT_TRUE(gdb->Exam_GetOne(1, row));
    EXPECT_EQ(row.nTimeLen, 600);
    EXPECT_EQ(row.sName, "Anna");
    clsDevice front;
    front.Init(255, 0, clsDevice::kArchive, false, Archive(row.sFilePath), QString());
    EXPECT_EQ(front.CTG.Count(), 600);
    EXPECT_EQ(bedtest::Fhr1(front.CTG).back(), bedtest::DotValue(599));
    EXPECT_EQ(front.MVSTrend.Count(), 6);
    // The live bed keeps the rest as a new exam with an empty patient record.
    EXPECT_EQ(bed->CTG.Count(), 400);
    EXPECT_EQ(bed->ExamInfo.sName, "");
    EXPECT_EQ(bed->EventList.GetStartTime(), vb::AddSeconds(tStart, 600));

    // An archived exam cut the same way: its row is shortened to what it keeps.
    clsDevice rec;
    rec.Init(255, 0, clsDevice::kArchive, true, Archive(row.sFilePath), QString());
    // The exam is opened from its row.
    rec.ExamInfo.Equal(row);
    ASSERT_TRUE(rec.SaveArchiveBefore(200));
    ASSERT_TRUE(gdb->Exam_GetOne(1, row));
    EXPECT_EQ(row.nTimeLen, 400);
    EXPECT_EQ(row.tStart, vb::AddSeconds(tStart, 200));
    clsExamInfo second;
    ASSERT_TRUE(gdb->Exam_GetOne(2, second));
    EXPECT_EQ(second.nTimeLen, 200);
    EXPECT_EQ(Rows(), 2);
}

// An unlinked live bed with data is archived once its monitor has been gone for more than the
// configured minutes, then emptied for the next patient.
TEST_P(ArchiveTest, ArchivesAnUnlinkedBedAfterItsTime) {
    gdb->nAutoArchiveTimer = 10;
    auto bed = LiveBedWithRecording(120, QStringLiteral("Eve"));
    ASSERT_FALSE(bed->bLinked);
    clock.AdvanceMs(600U * 1000U);
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_EQ(Rows(), 0);
    clock.AdvanceMs(1000);
    bed->TaskRun(mdlFunLib::TickCount());
    ASSERT_EQ(Rows(), 1);
    clsExamInfo row;
    ASSERT_TRUE(gdb->Exam_GetOne(1, row));
    EXPECT_EQ(row.sName, "Eve");
    EXPECT_TRUE(QFileInfo::exists(Archive(row.sFilePath) + QStringLiteral(".trc")));
    EXPECT_FALSE(bed->HaveData());
    EXPECT_FALSE(bed->IsLocked());
    EXPECT_FALSE(QFileInfo::exists(stem + QStringLiteral(".trc")));
    // Nothing more to archive.
    clock.AdvanceMs(1000);
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_EQ(Rows(), 1);
}

TEST_P(ArchiveTest, ALockedBedIsNotArchivedAutomatically) {
    gdb->nAutoArchiveTimer = 10;
    auto bed = LiveBedWithRecording(120, QStringLiteral("Eve"));
    Write(stem + QStringLiteral(".lock"), "other-station\r\n01.01.2024\r\n");
    clock.AdvanceMs(601U * 1000U);
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(bed->HaveData());
    EXPECT_TRUE(env.msgBox.shown.empty());
}

// An analysis or partogram copy that cannot be made (here the bed's partogram is a folder, no
// file to read) fails the archive whole after the trace and trend were written: no row and no file
// of it in the archive tree, and the bed keeps every file; once the copy can be made it archives.
TEST_P(ArchiveTest, AFailedCompanionCopyFailsTheWholeArchive) {
    auto bed = LiveBedWithRecording(300, QStringLiteral("Anna"));
    Write(stem + QStringLiteral(".rpt1"), "analysis");
    ASSERT_TRUE(QDir().mkpath(stem + QStringLiteral(".ptg/inside")));
    const QString t = Archive(QStringLiteral("2024/04/1-Anna-20240506"));
    EXPECT_FALSE(bed->SaveArchive());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(QDir(Archive(QStringLiteral("2024/04"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(bed->CTG.Count(), 300);
    for (const char* ext : {".trc", ".mvs", ".nbp", ".rpt1", ".ptg/inside"})
        EXPECT_TRUE(QFileInfo::exists(stem + QLatin1String(ext))) << ext;

    ASSERT_TRUE(QDir(stem + QStringLiteral(".ptg")).removeRecursively());
    Write(stem + QStringLiteral(".ptg"), "partogram");
    ASSERT_TRUE(bed->SaveArchive());
    EXPECT_EQ(Rows(), 1);
    for (const char* ext : {".trc", ".mvs", ".nbp", ".rpt1", ".ptg"})
        EXPECT_TRUE(QFileInfo(t + QLatin1String(ext)).isFile()) << ext;
}

// The database refuses every write: the automatic archive tells the user once, logs at most a
// line a minute and tries again quietly every second; once the database takes the exam again
// the bed is archived and the fault is gone.
TEST_P(ArchiveTest, AnUnwritableDatabaseIsToldOnceWhileTheAutomaticArchiveRetries) {
    gdb->nAutoArchiveTimer = 10;
    auto bed = LiveBedWithRecording(120, QStringLiteral("Eve"));
    OnDatabase(QStringLiteral("ALTER TABLE Exam RENAME TO ExamAway"));
    QFile::remove(mdlFunLib::ErrorLogFile());
    clock.AdvanceMs(601U * 1000U);
    for (int i = 0; i < 150; ++i) {
        bed->TaskRun(mdlFunLib::TickCount());
        clock.AdvanceMs(1000);
    }
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(bed->ArchiveFaultKind(), clsDevice::ArchiveFault::kUnlinked);
    EXPECT_TRUE(bed->HaveData());
    EXPECT_TRUE(QFileInfo::exists(stem + QStringLiteral(".trc")));
    const QString log = dbtest::ErrorLogText();
    EXPECT_EQ(log.count(QStringLiteral("Source : clsDevice.AutoArchive")), 3) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Source : clsDB."))) << log.toStdString();

    OnDatabase(QStringLiteral("ALTER TABLE ExamAway RENAME TO Exam"));
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(bed->ArchiveFaultKind(), clsDevice::ArchiveFault::kNone);
    EXPECT_FALSE(bed->HaveData());
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
}

// Whatever stands at the names the next number would give (a folder at a trace's or an analysis'
// name) is passed over: the automatic archive goes on at its first try under a free number, and
// what stood stays as it was.
TEST_P(ArchiveTest, AnEntryStandingAtTheNextExamsNameIsPassedOverAndTheArchiveGoesOn) {
    gdb->nAutoArchiveTimer = 10;
    auto bed = LiveBedWithRecording(120, QStringLiteral("Anna"));
    const QStringList planted{QStringLiteral("2024/04/1-Anna-20240506.trc/inside"),
                              QStringLiteral("2024/04/2-Anna-20240506.rpt1")};
    for (const QString& p : planted) ASSERT_TRUE(QDir().mkpath(Archive(p)));
    clock.AdvanceMs(601U * 1000U);
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_FALSE(bed->HaveData());
    EXPECT_EQ(bed->ArchiveFaultKind(), clsDevice::ArchiveFault::kNone);
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_EQ(RowPaths(), QStringList{QStringLiteral("2024/04/3-Anna-20240506")});
    EXPECT_TRUE(QFileInfo(Archive(QStringLiteral("2024/04/3-Anna-20240506.trc"))).isFile());
    for (const QString& p : planted) EXPECT_TRUE(QFileInfo(Archive(p)).isDir()) << p.toStdString();
}

// A row holds the highest number a row can: the automatic archive tells the user once and tries
// again at the periodic save, never every second; once that row goes, a periodic save archives.
TEST_P(ArchiveTest, WithNoNumberLeftTheAutomaticArchiveIsToldOnceAndWaitsForThePeriodicSave) {
    CountingPort counting(*port);
    bed::SetDatabasePort(&counting);
    clsExamInfo top;
    top.nExamID = std::numeric_limits<int32_t>::max();
    top.sFilePath = QStringLiteral("2024/03/2147483647-Top-20240301");
    ASSERT_EQ(gdb->Exam_Add(top, false), 1);
    gdb->nAutoArchiveTimer = 10;
    auto bed = LiveBedWithRecording(120, QStringLiteral("Eve"));
    QFile::remove(mdlFunLib::ErrorLogFile());
    clock.AdvanceMs(601U * 1000U);
    for (int i = 0; i < 150; ++i) {
        bed->TaskRun(mdlFunLib::TickCount());
        clock.AdvanceMs(1000);
    }
    EXPECT_LE(counting.nAdds, 4);
    EXPECT_GE(counting.nAdds, 2);
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(bed->ArchiveFaultKind(), clsDevice::ArchiveFault::kUnlinked);
    EXPECT_TRUE(bed->HaveData());
    EXPECT_TRUE(dbtest::ErrorLogText().contains(QStringLiteral("no exam number is left")))
        << dbtest::ErrorLogText().toStdString();

    ASSERT_EQ(gdb->Exam_Del(top.nExamID, false), 1);
    for (int i = 0; i < 61 && bed->HaveData(); ++i) {
        bed->TaskRun(mdlFunLib::TickCount());
        clock.AdvanceMs(1000);
    }
    EXPECT_FALSE(bed->HaveData());
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(bed->ArchiveFaultKind(), clsDevice::ArchiveFault::kNone);
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
}

// A backup folder inside the archive folder is refused, the archive itself and an exam folder's
// parent among them, before anything is made there. A copy of the archive standing inside it
// (moved in by hand, or left by an older backup) gives no second set of exams, with or without the
// archive's own Users.100 and database file at its root, and a trace of another exam that a user
// put beside such files is no copy: every exam counts once, from its own folder.
TEST_P(ArchiveTest, ABackupInsideTheArchiveIsRefusedAndARebuildGivesEveryExamOnce) {
    for (const char* name : {"Anna", "Berta", "Clara"}) {
        auto bed = LiveBedWithRecording(300, QString::fromLatin1(name));
        ASSERT_TRUE(bed->LockDevice(0));
        ASSERT_TRUE(bed->SaveArchive());
        bed->Clear(true, true);
        ASSERT_TRUE(bed->UnlockDevice());
    }
    ASSERT_EQ(Rows(), 3);
    const QStringList own = QDir(Archive("2024/04")).entryList({"*.trc"}, QDir::Files, QDir::Name);
    ASSERT_EQ(own.size(), 3);
    for (const QString& target : {gdb->sDBPath, gdb->sDBPath + u'/', Archive("2024"), Archive("2024/04"),
                                  Archive("Backup"), Archive("2024/../Backup")}) {
        db::BackupRun run(gdb->sDBPath, target);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kRefused) << target.toStdString();
        EXPECT_EQ(run.FilesCopied(), 0) << target.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Archive("Backup")));
    EXPECT_FALSE(QFileInfo::exists(Archive("2024/Users.100")));
    ASSERT_TRUE(gdb->RebuildDB({}));
    EXPECT_EQ(Rows(), 3);

    // Copies of the exam folder: one with the archive's own files at its root, one without.
    const auto copyTree = [](const QString& from, const QString& to) {
        ASSERT_TRUE(QDir().mkpath(to));
        for (const QString& f : QDir(from).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from + u'/' + f, to + u'/' + f)) << f.toStdString();
    };
    copyTree(Archive("2024/04"), Archive("2024/old/2024/04"));
    ASSERT_TRUE(QFile::copy(Archive("Users.100"), Archive("2024/old/Users.100")));
    Write(Archive("2024/old/") + clsDB::EmbeddedFileName(), "a copied database");
    copyTree(Archive("2024/04"), Archive("Copy/2024/04"));
    // Another bed's exam beside a Users.100 that a user put there.
    ASSERT_TRUE(QDir().mkpath(Archive("Loose")));
    {
        clsDevice other;
        other.Init(254, 0, clsDevice::kFile, true, Archive("Loose/other"), QString());
        bedtest::FillRecording(other, 120, tStart + 1.0);
        other.GetExamInfo(QStringLiteral("test"));
        ASSERT_TRUE(other.SaveToFile(Archive("Loose/other")));
    }
    ASSERT_TRUE(QFile::copy(Archive("Users.100"), Archive("Loose/Users.100")));
    ASSERT_TRUE(gdb->RebuildDB({}));
    EXPECT_EQ(Rows(), 4);
    QStringList paths;
    for (int32_t id = 1; id <= 4; ++id) {
        clsExamInfo row;
        ASSERT_TRUE(gdb->Exam_GetOne(id, row));
        paths << row.sFilePath;
    }
    paths.sort();
    QStringList expected{"Loose/other"};
    for (const QString& f : own) expected << "2024/04/" + f.chopped(4);
    expected.sort();
    EXPECT_EQ(paths, expected);
}

// The archive folder may be written by others: a year folder that is a link planted there (to a
// folder or to nowhere) takes no file; the archive fails like any unwritable one.
TEST_P(ArchiveTest, AFolderLinkPlantedInTheArchiveTakesNoFile) {
    auto bed = LiveBedWithRecording(300, QStringLiteral("Anna"));
    const QString outside = env.Root() + QStringLiteral("/outside");
    for (const bool bDangling : {false, true}) {
        SCOPED_TRACE(bDangling ? "dangling" : "to a folder");
        ASSERT_TRUE(QDir(outside).removeRecursively());
        if (!bDangling) ASSERT_TRUE(QDir().mkpath(outside));
        QFile::remove(Archive(QStringLiteral("2024")));
        ASSERT_TRUE(QFile::link(outside, Archive(QStringLiteral("2024"))));
        EXPECT_FALSE(bed->SaveArchive());
        EXPECT_EQ(Rows(), 0);
        EXPECT_EQ(bed->CTG.Count(), 300);
        if (bDangling)
            EXPECT_FALSE(QFileInfo::exists(outside));
        else
            EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList())
                << "a folder made through the link";
    }
}

// A backup folder that holds the archive (its parent, by any path) is refused like one inside it: an
// old copy of the archive standing inside the archive under the archive's own name would otherwise
// be mapped onto the live database and users' file.
TEST_P(ArchiveTest, ABackupFolderAroundTheArchiveLeavesTheLiveFilesAlone) {
    ArchiveExams({"Anna", "Berta", "Clara"});
    ASSERT_EQ(Rows(), 3);
    const QFileInfo archive(gdb->sDBPath);
    const QString parent = archive.absolutePath(), stray = Archive(archive.fileName());
    ASSERT_TRUE(QDir().mkpath(stray + "/2023/01"));
    Write(stray + "/Users.100", "an old users' file.");
    Write(stray + u'/' + clsDB::EmbeddedFileName(), "an old database file");
    const QByteArray users = ReadAll(Archive("Users.100")),
                     database = ReadAll(Archive(clsDB::EmbeddedFileName()));
    ASSERT_TRUE(QFile::link(parent, env.Root() + "/to-parent"));
    for (const QString& target : {parent, parent + u'/', env.Root() + "/to-parent", Archive("2024/../..")}) {
        db::BackupRun run(gdb->sDBPath, target);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kRefused) << target.toStdString();
        EXPECT_EQ(run.FilesCopied(), 0) << target.toStdString();
    }
    EXPECT_EQ(ReadAll(Archive("Users.100")), users);
    EXPECT_EQ(ReadAll(Archive(clsDB::EmbeddedFileName())), database);
    EXPECT_FALSE(QFileInfo::exists(parent + "/2024"));
    EXPECT_EQ(Rows(), 3);
}

// An exam is one monitoring: whatever copies of its files stand in the archive under other names (a
// month or year folder copied beside it, a folder from a stick, a trace copied beside itself or to
// the top), it gives one row, naming its own file in its year and month folder; and a name in an
// old station's code page is an exam like any other, kept readably in its row.
TEST_P(ArchiveTest, EveryExamIsOneRowNamingItsOwnFileWhateverCopiesStandBeside) {
    ArchiveExams({"Anna", "Berta", "Clara", "Dora"});
    ASSERT_EQ(Rows(), 4);
    QStringList own = RowPaths();
    const QString dora = own.filter("Dora").value(0), anna = own.filter("Anna").value(0);
    ASSERT_FALSE(dora.isEmpty());
    const QByteArray latin =
        "2024/04/7-Ren\xe9"
        "e M\xfcller-20231105";
    for (const char* ext : {".trc", ".mvs", ".nbp"})
        if (QFileInfo::exists(Archive(dora + ext)))
            ASSERT_EQ(::rename(mdlFunLib::PathBytes(Archive(dora + ext)).constData(),
                               (mdlFunLib::PathBytes(gdb->sDBPath) + '/' + latin + ext).constData()),
                      0);
    own.replace(own.indexOf(dora), QStringLiteral("2024/04/7-Ren\\xE9e M\\xFCller-20231105"));
    own.sort();
    ASSERT_TRUE(gdb->RebuildDB({}));
    EXPECT_EQ(RowPaths(), own);

    const QString annaName = QFileInfo(anna).fileName();
    const std::pair<QString, QString> copies[] = {{"2024/04", "2024/04-old"},
                                                  {"2024", "2024-copy"},
                                                  {"2024/04", "from-usb"},
                                                  {anna + ".trc", anna + " - Copy.trc"},
                                                  {anna + ".trc", annaName + ".trc"}};
    for (const auto& [from, to] : copies) {
        SCOPED_TRACE((from + " -> " + to).toStdString());
        CopyInArchive(from, to);
        ASSERT_TRUE(gdb->RebuildDB({}));
        EXPECT_EQ(RowPaths(), own);
        std::filesystem::remove_all(mdlFunLib::PathBytes(Archive(to)).toStdString());
    }
    for (const auto& [from, to] : copies) CopyInArchive(from, to);
    ASSERT_TRUE(gdb->RebuildDB({}));
    EXPECT_EQ(RowPaths(), own);
}

// The exams whose names are no text (Latin-1 bytes from an old station) or hold a backslash, as
// the rebuild gives them rows: each opens as an exam bed with its recording, saves back under its
// own name, copies to a stick under its own name and goes with its row; a trace that does not read
// is named readably in the log.
TEST_P(ArchiveTest, ExamsWhoseNamesAreNoTextOpenSaveCopyAndDelete) {
    ArchiveExams({"Anna", "Dora", "Emil"});
    ASSERT_EQ(Rows(), 3);
    const QByteArray archive = mdlFunLib::PathBytes(gdb->sDBPath);
    const QStringList before = RowPaths();
    const QString dora = before.filter("Dora").value(0), emil = before.filter("Emil").value(0);
    ASSERT_FALSE(dora.isEmpty());
    ASSERT_FALSE(emil.isEmpty());
    const QByteArray month = dora.left(dora.lastIndexOf(u'/') + 1).toLatin1();
    const QByteArray latin = month +
                             "7-Ren\xe9"
                             "e M\xfc"
                             "ller",
                     slash = month + "8-A\\B";
    for (const auto& [from, to] : {std::pair{dora, latin}, std::pair{emil, slash}})
        for (const QString& ext : db::ExamFileExtensions())
            if (QFileInfo::exists(Archive(from + ext)))
                ASSERT_EQ(::rename(mdlFunLib::PathBytes(Archive(from + ext)).constData(),
                                   (archive + '/' + to + ext.toLatin1()).constData()),
                          0);
    // A trace cut inside its head is told by its name as a person reads it.
    {
        const QByteArray whole = ReadAll(Archive(before.filter("Anna").value(0) + QStringLiteral(".trc")));
        ASSERT_GT(whole.size(), 2000);
        QFile cutHead;
        ASSERT_TRUE(cutHead.open(::open((archive + '/' + month + "5-Zo\xeb-cut.trc").constData(),
                                        O_WRONLY | O_CREAT | O_CLOEXEC, 0600),
                                 QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        cutHead.write(whole.left(2000));
    }
    ASSERT_TRUE(gdb->RebuildDB({}));
    {
        QFile log(mdlFunLib::ErrorLogFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        EXPECT_TRUE(text.contains(month + "5-Zo\\xEB-cut.trc : read fail!")) << text.toStdString();
        EXPECT_FALSE(text.contains("/proc/self/fd")) << text.toStdString();
    }
    ::unlink((archive + '/' + month + "5-Zo\xeb-cut.trc").constData());
    const QString latinRow = QString::fromLatin1(month) + QStringLiteral("7-Ren\\xE9e M\\xFCller");
    std::map<QString, int32_t> ids;
    for (const auto& [id, row] : AllRows()) ids[row.sFilePath] = id;
    ASSERT_EQ(ids.count(latinRow), 1U);
    ASSERT_EQ(ids.count(QString::fromLatin1(slash)), 1U);

    const QString stick = env.Root() + QStringLiteral("/stick");
    const std::pair<QString, QByteArray> exams[] = {{latinRow, latin}, {QString::fromLatin1(slash), slash}};
    for (const auto& [row, bytes] : exams) {
        SCOPED_TRACE(row.toStdString());
        const QString base = db::ExamBase(gdb->sDBPath, row);
        EXPECT_EQ(mdlFunLib::PathBytes(base), archive + '/' + bytes);
        const std::optional<QStringList> files = db::ExamFilePaths(gdb->sDBPath, row);
        ASSERT_TRUE(files);
        EXPECT_EQ(files->front(), base + QStringLiteral(".trc"));
        {
            clsDevice exam;
            exam.Init(ids[row], 0, clsDevice::kArchive, true, base, QString());
            EXPECT_EQ(exam.CTG.Count(), 300);
            EXPECT_GT(exam.MVSTrend.Count(), 0);
            // The lock that guards the change stands beside the exam's own files.
            ASSERT_TRUE(exam.LockDevice(0));
            EXPECT_TRUE(mdlFunLib::EntryExists(base + QStringLiteral(".lock")));
            EXPECT_TRUE(exam.IsLocked());
            exam.ExamInfo.sDiagnose = QStringLiteral("saved back");
            exam.CTG.bSaveFlag = true;
            EXPECT_TRUE(exam.SaveFile());
            EXPECT_TRUE(exam.UnlockDevice());
            EXPECT_FALSE(mdlFunLib::EntryExists(base + QStringLiteral(".lock")));
        }
        clsDevice again;
        again.Init(ids[row], 0, clsDevice::kArchive, false, base, QString());
        EXPECT_EQ(again.ExamInfo.sDiagnose, QStringLiteral("saved back"));

        EXPECT_EQ(db::CopyExamFiles(gdb->sDBPath, {row}, stick), 3);
        for (const char* ext : {".trc", ".mvs", ".nbp"}) {
            const QByteArray name = bytes.mid(bytes.lastIndexOf('/')) + ext;
            EXPECT_EQ(ReadAll(mdlFunLib::PathText(mdlFunLib::PathBytes(stick) + name)),
                      ReadAll(mdlFunLib::PathText(archive + '/' + bytes + ext)))
                << ext;
        }
        EXPECT_EQ(gdb->Exam_Del(ids[row]), 1);
        for (const QString& f : *files)
            EXPECT_FALSE(mdlFunLib::EntryExists(f)) << mdlFunLib::ReadablePath(f).toStdString();
    }
    std::vector<mdlFunLib::FolderEntry> onStick;
    ASSERT_TRUE(mdlFunLib::ListFolder(stick, onStick));
    EXPECT_EQ(onStick.size(), 6U);
    // (A staging folder left with their names would fail the test with Qt's warning.)
    std::filesystem::remove_all(mdlFunLib::PathBytes(stick).toStdString());

    // A trace that does not read, with its copy beside it: the exam opens from the copy, and the
    // file stays at its name with its bytes (opening an exam never changes its files); the log and
    // the bed name it as a person reads it, and the bed writes nothing over it.
    const QString anna = before.filter("Anna").value(0);
    const QByteArray cut = archive + '/' + month + "9-Zo\xeb";
    ASSERT_EQ(::rename(mdlFunLib::PathBytes(Archive(anna + ".trc")).constData(),
                       (cut + ".trc.08-15-00").constData()),
              0);
    {
        QFile empty;
        ASSERT_TRUE(empty.open(::open((cut + ".trc").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600),
                               QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        empty.write("trc ", 4);
    }
    std::vector<mdlFunLib::FolderEntry> monthBefore;
    ASSERT_TRUE(mdlFunLib::ListFolder(Archive(QString::fromLatin1(month)), monthBefore));
    {
        clsDevice zoe;
        zoe.Init(99, 0, clsDevice::kArchive, true, mdlFunLib::PathText(cut), QString());
        EXPECT_EQ(zoe.CTG.Count(), 300);
        EXPECT_FALSE(zoe.Writable());
        EXPECT_TRUE(zoe.LoadFault().contains(QStringLiteral("9-Zo\\xEB.trc")))
            << zoe.LoadFault().toStdString();
    }
    std::vector<mdlFunLib::FolderEntry> inMonth;
    ASSERT_TRUE(mdlFunLib::ListFolder(Archive(QString::fromLatin1(month)), inMonth));
    ASSERT_EQ(inMonth.size(), monthBefore.size());
    for (size_t i = 0; i < inMonth.size(); ++i) {
        EXPECT_EQ(inMonth[i].sName, monthBefore[i].sName);
        EXPECT_EQ(inMonth[i].st.st_size, monthBefore[i].st.st_size);
        EXPECT_EQ(inMonth[i].st.st_mtim.tv_nsec, monthBefore[i].st.st_mtim.tv_nsec);
    }
    struct stat st {};
    ASSERT_EQ(::lstat((cut + ".trc").constData(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(month + "9-Zo\\xEB.trc : read fail!"));
}

// Rows an older rebuild stored keep working: a readable text opens the bytes it stands for, or,
// with no file there, the characters themselves. Where such a text reads as two names that both
// have files, or two rows share one text, no delete removes a file by guess: a row whose files
// another row names too goes alone, and the last is kept and shown (text 981) until a rebuild
// gives each name its own row.
TEST_P(ArchiveTest, RowsStoredInTheReadableFormOpenAndNoDeleteTakesAnotherRowsFile) {
    const QByteArray archive = mdlFunLib::PathBytes(gdb->sDBPath);
    ASSERT_TRUE(QDir().mkpath(Archive(QStringLiteral("2024/03"))));
    const QByteArray byte = archive +
                            "/2024/03/7-Ren\xe9"
                            "e",
                     chars = archive + "/2024/03/7-Ren\\xE9e", alone = archive + "/2024/03/8-Zo\\xEB";
    for (const QByteArray& f : {byte, chars, alone}) {
        QFile file;
        ASSERT_TRUE(file.open(::open((f + ".trc").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600),
                              QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        file.write(f);
    }
    // By the names' bytes (Qt's file classes cannot name them).
    const auto bytesAt = [](const QByteArray& f) {
        QFile file;
        const int fd = ::open(f.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return QByteArray("<missing>");
        return file.readAll();
    };
    const QString both = QStringLiteral("2024/03/7-Ren\\xE9e"), single = QStringLiteral("2024/03/8-Zo\\xEB");
    EXPECT_EQ(mdlFunLib::PathBytes(db::ExamBase(gdb->sDBPath, both)), byte);
    EXPECT_EQ(mdlFunLib::PathBytes(db::ExamBase(gdb->sDBPath, single)), alone);
    // The rows as an older rebuild stored them: one text for the two names.
    for (const int32_t id : {1, 2}) {
        clsExamInfo e;
        e.nExamID = id;
        e.sFilePath = both;
        ASSERT_EQ(gdb->Exam_Add(e, false), 1);
    }
    EXPECT_EQ(gdb->Exam_Del(1), 1);
    EXPECT_EQ(bytesAt(byte + ".trc"), byte);
    EXPECT_EQ(bytesAt(chars + ".trc"), chars);
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_EQ(gdb->Exam_Del(2), 0);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(bytesAt(byte + ".trc"), byte);
    EXPECT_EQ(bytesAt(chars + ".trc"), chars);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.startsWith(LangStr(981)))
        << env.msgBox.shown[0].sPrompt.toStdString();
    // Once the name of the characters has its own row (as a rebuild now writes it), the text is
    // the bytes' alone, and the delete takes exactly their file.
    clsExamInfo own;
    own.nExamID = 3;
    own.sFilePath = db::RowStem(both);
    EXPECT_EQ(own.sFilePath, QStringLiteral("2024/03/7-Ren\\x5CxE9e"));
    ASSERT_EQ(gdb->Exam_Add(own, false), 1);
    EXPECT_EQ(mdlFunLib::PathBytes(db::ExamBase(gdb->sDBPath, own.sFilePath)), chars);
    EXPECT_EQ(gdb->Exam_Del(2), 1);
    EXPECT_FALSE(mdlFunLib::EntryExists(mdlFunLib::PathText(byte + ".trc")));
    EXPECT_EQ(bytesAt(chars + ".trc"), chars);
    EXPECT_EQ(gdb->Exam_Del(3), 1);
    EXPECT_FALSE(mdlFunLib::EntryExists(mdlFunLib::PathText(chars + ".trc")));
}

// A new exam never takes a path another row names, even when that row's files are gone (a row an
// older station or a rebuild left): it takes the next number instead, and no file of the archive
// is written over.
TEST_P(ArchiveTest, ANewExamNeverTakesThePathOfARowWhoseFilesAreGone) {
    ArchiveExams({"Zoe"});
    const QString first = RowPaths().value(0);
    ASSERT_TRUE(first.contains(QStringLiteral("/1-Zoe-"))) << first.toStdString();
    QString next = first;
    next.replace(QStringLiteral("/1-Zoe-"), QStringLiteral("/2-Zoe-"));
    OnDatabase(QStringLiteral("Update Exam Set sFilePath='%1' Where nExamID=1").arg(next));
    ArchiveExams({"Zoe"});
    const QStringList paths = RowPaths();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_NE(paths[0], paths[1]);
    QString third = first;
    third.replace(QStringLiteral("/1-Zoe-"), QStringLiteral("/3-Zoe-"));
    EXPECT_TRUE(paths.contains(third)) << paths.join(u' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(Archive(first + QStringLiteral(".trc"))));
    EXPECT_TRUE(QFileInfo::exists(Archive(third + QStringLiteral(".trc"))));
}

// Past the highest number a row holds there is none: a file of the archive named with it makes the
// next exam's archive fail (told, the bed keeps its recording) instead of wrapping to a number
// another exam's name may hold. A row whose path leads out of the archive folder is not deleted
// with files it may not touch: it stays, and the user is told which (text 981).
TEST_P(ArchiveTest, NoNumberPastTheHighestAndNoDeleteOutOfTheArchive) {
    ArchiveExams({"Anna"});
    const QString first = RowPaths().value(0);
    QString top = first;
    top.replace(QStringLiteral("/1-Anna-"), QStringLiteral("/2147483647-Anna-"));
    {
        QFile f(Archive(top + QStringLiteral(".trc")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto bed = LiveBedWithRecording(300, QStringLiteral("Zoe"));
    ASSERT_TRUE(bed->LockDevice(0));
    EXPECT_FALSE(bed->SaveArchive());
    EXPECT_TRUE(bed->HaveData());
    ASSERT_TRUE(bed->UnlockDevice());
    EXPECT_EQ(Rows(), 1);
    ASSERT_TRUE(QFile::remove(Archive(top + QStringLiteral(".trc"))));

    const QString outside = env.Root() + QStringLiteral("/outside.trc");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another patient's recording");
    }
    env.msgBox.shown.clear();
    OnDatabase(QStringLiteral("Update Exam Set sFilePath='../../outside' Where nExamID=1"));
    EXPECT_EQ(gdb->Exam_Del(1), 0);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(QFileInfo::exists(outside));
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.startsWith(LangStr(981)))
        << env.msgBox.shown[0].sPrompt.toStdString();
}

// A recording opened from a file whose name is no text goes into the archive with its analysis.
TEST_P(ArchiveTest, AFileWhoseNameIsNoTextIsArchivedWithItsAnalysis) {
    const QByteArray file = mdlFunLib::PathBytes(env.Root()) +
                            "/Ren\xe9"
                            "e";
    clsDevice source;
    source.Init(7, 0, clsDevice::kFile, true, mdlFunLib::PathText(file), QString());
    bedtest::FillRecording(source, 120, tStart);
    source.ExamInfo.sName = QStringLiteral("Renee");
    ASSERT_TRUE(source.SaveFile());
    {
        QFile rpt;
        ASSERT_TRUE(rpt.open(::open((file + ".rpt1").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600),
                             QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        rpt.write("analysis");
    }
    ASSERT_TRUE(source.SaveArchive());
    ASSERT_EQ(Rows(), 1);
    clsExamInfo row;
    ASSERT_TRUE(gdb->Exam_GetOne(1, row));
    EXPECT_EQ(ReadAll(Archive(row.sFilePath + QStringLiteral(".rpt1"))), "analysis");
    std::filesystem::remove_all((file + ".rpt1").toStdString());
    std::filesystem::remove_all((file + ".trc").toStdString());
}

// Every trace the rebuild meets is reached from its row or named in the log: a trace copied from
// FAT media with upper-case extensions, exams at the archive's top whose names hold a backslash or
// a byte that is no text open, copy and go with their rows; a trace whose readable path is too long
// for its column is named in the log with why. A delete that cannot remove a file keeps the row and
// the trace and says so; a copy of an exam without files copies nothing.
TEST_P(ArchiveTest, EveryTraceTheRebuildMeetsIsReachedFromItsRowOrNamedInTheLog) {
    const testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    ASSERT_FALSE(LangStr(981).isEmpty());
    ArchiveExams({"Anna", "Berta", "Clara", "Dora", "Emma"});
    ASSERT_EQ(Rows(), 5);
    const QStringList before = RowPaths();
    const QByteArray archive = mdlFunLib::PathBytes(gdb->sDBPath);
    const auto moveExam = [&](const QString& from, const QByteArray& to, bool bUpper) {
        for (const QString& ext : db::ExamFileExtensions())
            if (QFileInfo::exists(Archive(from + ext)))
                ASSERT_EQ(
                    ::rename(mdlFunLib::PathBytes(Archive(from + ext)).constData(),
                             (archive + '/' + to + (bUpper ? ext.toUpper() : ext).toLatin1()).constData()),
                    0);
    };
    const QString anna = before.filter("Anna").value(0);
    const QByteArray upper = anna.toLatin1(), slash = "8-A\\B",
                     latin =
                         "7-Ren\xe9"
                         "e",
                     longName = "9-" + QByteArray(30, '\xe9');
    ASSERT_NO_FATAL_FAILURE(moveExam(anna, upper, true));
    ASSERT_NO_FATAL_FAILURE(moveExam(before.filter("Berta").value(0), slash, false));
    ASSERT_NO_FATAL_FAILURE(moveExam(before.filter("Clara").value(0), latin, false));
    ASSERT_NO_FATAL_FAILURE(moveExam(before.filter("Dora").value(0), longName, false));
    ASSERT_TRUE(gdb->RebuildDB({}));
    EXPECT_TRUE(
        dbtest::ErrorLogText().contains(gdb->sDBPath + "/9-" + QString("\\xE9").repeated(30) + ".trc"))
        << dbtest::ErrorLogText().toStdString();
    // (Qt's clean-up cannot name them.)
    for (const QString& ext : db::ExamFileExtensions())
        ::unlink((archive + '/' + longName + ext.toLatin1()).constData());
    std::map<QString, int32_t> ids;
    for (const auto& [id, row] : AllRows()) ids[row.sFilePath] = id;
    ASSERT_EQ(ids.size(), 4U);
    const QString stick = env.Root() + QStringLiteral("/stick");
    for (const QString& row :
         {QString::fromLatin1(upper), QString::fromLatin1(slash), QStringLiteral("7-Ren\\xE9e")}) {
        SCOPED_TRACE(row.toStdString());
        ASSERT_EQ(ids.count(row), 1U);
        const QString trace = db::ExamTrace(gdb->sDBPath, row);
        EXPECT_TRUE(mdlFunLib::EntryExists(trace)) << mdlFunLib::ReadablePath(trace).toStdString();
        {
            clsDevice exam;
            exam.Init(ids[row], 0, clsDevice::kArchive, false, db::ExamBase(gdb->sDBPath, row), QString());
            EXPECT_EQ(exam.CTG.Count(), 300);
        }
        EXPECT_EQ(db::CopyExamFiles(gdb->sDBPath, {row}, stick), 3);
        const std::optional<QStringList> files = db::ExamFilePaths(gdb->sDBPath, row);
        ASSERT_TRUE(files);
        EXPECT_EQ(gdb->Exam_Del(ids[row]), 1);
        for (const QString& f : *files)
            EXPECT_FALSE(mdlFunLib::EntryExists(f)) << mdlFunLib::ReadablePath(f).toStdString();
        EXPECT_EQ(db::CopyExamFiles(gdb->sDBPath, {row}, stick), 0);
    }
    std::filesystem::remove_all(mdlFunLib::PathBytes(stick).toStdString());
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(env.msgBox.shown.empty());

    // A file of the exam that cannot be removed: the row and the trace stay, and the user is told
    // which file.
    const QString emma = before.filter("Emma").value(0);
    {
        const testsupport::Unremovable held(mdlFunLib::PathBytes(Archive(emma + ".mvs")));
        if (!held.Held()) GTEST_SKIP() << "no file can be held against a delete on this file system";
        EXPECT_EQ(gdb->Exam_Del(ids[emma]), 0);
    }
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(QFileInfo(Archive(emma + ".trc")).isFile());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains(LangStr(981)))
        << env.msgBox.shown[0].sPrompt.toStdString();
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains(Archive(emma + ".mvs")))
        << env.msgBox.shown[0].sPrompt.toStdString();
    // A folder standing at a file's name is no file of the exam: the row goes, the folder stays.
    ASSERT_TRUE(QFile::remove(Archive(emma + ".mvs")));
    ASSERT_TRUE(QDir().mkpath(Archive(emma + ".mvs/inside")));
    EXPECT_EQ(gdb->Exam_Del(ids[emma]), 1);
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(QFileInfo(Archive(emma + ".mvs/inside")).isDir());
}

// Two recordings whose names differ only in the letter case of the extension (one copied from media
// that keep no case beside the other): each has a row, the trace its stem does not open is named by
// its whole name, a file reached by its path finds its own row, and a bed opened on the twin's row
// reads the twin's recording and its trend, never the other patient's.
TEST_P(ArchiveTest, ACaseTwinIsARowOfItsOwnThatReachesOnlyItsOwnFiles) {
    ArchiveExams({"Anna", "Berta"});
    const QStringList before = RowPaths();
    const QString anna = before.filter("Anna").value(0), berta = before.filter("Berta").value(0);
    for (const QString& ext : db::ExamFileExtensions())
        if (QFileInfo::exists(Archive(berta + ext)))
            ASSERT_TRUE(QFile::rename(Archive(berta + ext), Archive(anna + ext.toUpper())));
    ASSERT_TRUE(QFileInfo::exists(Archive(anna + ".MVS")));
    ASSERT_TRUE(gdb->RebuildDB({}));
    std::map<QString, int32_t> ids;
    for (const auto& [id, row] : AllRows()) ids[row.sFilePath] = id;
    ASSERT_EQ(ids.size(), 2U) << dbtest::ErrorLogText().toStdString();
    const QString twin = anna + QStringLiteral(".TRC");
    ASSERT_EQ(ids.count(anna), 1U);
    ASSERT_EQ(ids.count(twin), 1U);
    EXPECT_EQ(gdb->Exam_QueryFile(Archive(anna + ".trc")), ids[anna]);
    EXPECT_EQ(gdb->Exam_QueryFile(Archive(twin)), ids[twin]);
    const struct {
        QString row, patient, trace, trend;
    } beds[]{{anna, "Anna", Archive(anna + ".trc"), Archive(anna + ".mvs")},
             {twin, "Berta", Archive(twin), Archive(anna + ".MVS")}};
    for (const auto& b : beds) {
        SCOPED_TRACE(b.row.toStdString());
        clsDevice exam;
        exam.Init(ids[b.row], 0, clsDevice::kArchive, false, db::ExamBase(gdb->sDBPath, b.row), QString(),
                  db::TraceSpelling(gdb->sDBPath, b.row));
        EXPECT_EQ(exam.MyTrc.sFileName, b.trace);
        EXPECT_EQ(exam.MVSTrend.sFileName, b.trend);
        EXPECT_EQ(exam.ExamInfo.sName, b.patient);
        EXPECT_GT(exam.MVSTrend.Count(), 0);
    }
}

// The archive setting as a ward writes it: a share ("\\server\share\fmfiles", which maps to
// "//server/share/fmfiles"), "/./", "x/..", "//", a trailing "/" or a link to the folder. The rows'
// paths start at the
// archive folder however it was written, and open.
TEST_P(ArchiveTest, ARebuildUnderEveryFormOfTheArchiveSettingGivesRowsThatOpen) {
    ArchiveExams({"Anna", "Berta"});
    const QStringList own = RowPaths();
    ASSERT_EQ(own.size(), 2);
    const QString real = gdb->sDBPath;
    const QFileInfo archive(real);
    const QString parent = archive.absolutePath(), name = archive.fileName();
    ASSERT_TRUE(QDir().mkpath(parent + "/x"));
    ASSERT_TRUE(QFile::link(real, env.Root() + "/share-link"));
    QString share = real;
    share.replace(u'/', u'\\');
    for (const QString& form :
         {platform::MapWindowsPath(u'\\' + share), parent + "/./" + name, parent + "/x/../" + name,
          parent + "//" + name, real + u'/', env.Root() + "/share-link"}) {
        SCOPED_TRACE(form.toStdString());
        (void)gdb->SetDBPath(form);
        ASSERT_TRUE(gdb->RebuildDB({}));
        EXPECT_EQ(RowPaths(), own);
        for (const QString& p : RowPaths()) {
            const auto files = db::ExamFilePaths(gdb->sDBPath, p);
            ASSERT_TRUE(files.has_value()) << p.toStdString();
            EXPECT_TRUE(QFileInfo(files->first()).isFile()) << files->first().toStdString();
        }
    }
    (void)gdb->SetDBPath(real);
}

// An archive as a ward has it: traces of every version the readers take, in old flat layouts and an
// old station's folder, with month folders and traces copied by hand. Each exam is one row; exams
// whose heads name no monitoring (three of version 0.9 in one month, two version 2.0 patients
// started in one second) are never merged; every file left out is named in the log with why.
TEST_P(ArchiveTest, ARebuildOverEveryTraceVersionGivesEachExamItsOwnRow) {
    const testsupport::WardArchive ward = testsupport::WriteWardArchive(gdb->sDBPath);
    ASSERT_TRUE(gdb->RebuildDB({}));
    QStringList names;
    for (const auto& [id, row] : AllRows()) names << row.sName;
    names.sort();
    QStringList expected = ward.names;
    expected.sort();
    EXPECT_EQ(names, expected);
    const QString log = dbtest::ErrorLogText();
    for (const QString& rel : ward.leftOut + ward.copies) {
        const QString line = gdb->sDBPath + u'/' + rel + " : left out, ";
        EXPECT_TRUE(log.contains(line)) << rel.toStdString();
    }
    for (const char* why : {"a version 2.3 head", "without a head", "a copy of 2024/03/11-Patient 11"})
        EXPECT_TRUE(log.contains(QLatin1String(why))) << why;
    // Each patient is found by her name.
    db::ListRows found;
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("sName"), QStringLiteral("Mia Stein"), 1, found), 1);
}

// A new exam never takes a name the archive holds: exams 1 Anna, 2 Maria, 3 Anna; 2 deleted; the
// rebuild keeps the files' numbers, so Anna's next recording that day is number 4 and exam 3's files
// stay as they were; no two rows name one file. A file copied in by hand under a higher number of
// the same folder is passed as well.
TEST_P(ArchiveTest, AfterARebuildANewExamTakesNoNameTheArchiveHolds) {
    ArchiveExams({"Anna", "Maria", "Anna"});
    ASSERT_EQ(gdb->Exam_Del(2), 1);
    const QString anna3 = Archive("2024/04/3-Anna-20240506.trc");
    const QByteArray kept = ReadAll(anna3);
    ASSERT_NE(kept, QByteArray("<missing>"));
    ASSERT_TRUE(gdb->RebuildDB({}));
    std::map<int32_t, clsExamInfo> rows = AllRows();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].sFilePath, "2024/04/1-Anna-20240506");
    EXPECT_EQ(rows[3].sFilePath, "2024/04/3-Anna-20240506");
    ArchiveExams({"Anna"});
    EXPECT_EQ(ReadAll(anna3), kept) << "exam 3's recording was replaced";
    Write(Archive("2024/04/9-Copied-20240101.trc"), "a file copied in by hand");
    ArchiveExams({"Berta"});
    rows = AllRows();
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[4].sFilePath, "2024/04/4-Anna-20240506");
    EXPECT_EQ(rows[10].sFilePath, "2024/04/10-Berta-20240506");
    EXPECT_EQ(ReadAll(Archive("2024/04/9-Copied-20240101.trc")), "a file copied in by hand");
    QStringList paths = RowPaths();
    EXPECT_EQ(paths.removeDuplicates(), 0);
    // The rebuild after it gives the same rows under the same numbers.
    ASSERT_TRUE(gdb->RebuildDB({}));
    std::map<int32_t, QString> after;
    for (const auto& [id, row] : AllRows()) after[id] = row.sFilePath;
    EXPECT_EQ(after[4], "2024/04/4-Anna-20240506");
    EXPECT_EQ(after[10], "2024/04/10-Berta-20240506");
    EXPECT_EQ(after.size(), 4U) << "a file whose head does not read is no exam";
}

// A rebuild that cannot complete (its users' mirror unreadable, the archive folder unlisted)
// leaves the live database, its rows and users, and Users.100 as they were, and nothing beside.
// The system's end request during a rebuild (the setup's, or a start's) stops it wherever it is:
// the program does not wait for the rest of the archive, and the live rows stay as they were.
TEST_P(ArchiveTest, ARebuildStopsAtTheSystemsEndRequestAndLeavesTheRows) {
    ArchiveExams({"Anna", "Berta", "Clara"});
    ASSERT_EQ(Rows(), 3);
    // A row gone while its files stand: a whole rebuild would bring it back.
    ASSERT_NE(gdb->Exam_Del(2, false), 0);
    ASSERT_EQ(Rows(), 2);
    for (const char* stopAt : {"Exam : Get Files = 1", "Exam : Add Records = 1"}) {
        SCOPED_TRACE(stopAt);
        std::optional<testsupport::ScopedEndRequest> ending;
        int nAfter = 0;
        EXPECT_FALSE(gdb->RebuildDB([&](const QString& s) {
            if (ending) ++nAfter;
            if (!ending && s.startsWith(QLatin1String(stopAt))) ending.emplace();
        }));
        EXPECT_LE(nAfter, 1) << "the rebuild went on after the request";
        ending.reset();
        EXPECT_EQ(Rows(), 2);
    }
    ASSERT_TRUE(gdb->RebuildDB({}));
    EXPECT_EQ(Rows(), 3);
}

TEST_P(ArchiveTest, ARebuildThatCannotCompleteLeavesTheLiveDatabaseAsItWas) {
    ArchiveExams({"Anna", "Berta"});
    ASSERT_EQ(Rows(), 2);
    const QString users = Archive("Users.100");
    ASSERT_TRUE(QFile::remove(users));
    ASSERT_TRUE(QDir().mkpath(users));  // a folder where the mirror belongs cannot be read
    EXPECT_FALSE(gdb->RebuildDB({}));
    EXPECT_EQ(Rows(), 2);
    ASSERT_TRUE(QDir(users).removeRecursively());
    Write(users, testsupport::UserRecord("Ute", "pw", 1, 1));
    ASSERT_TRUE(gdb->RebuildDB({}));
    const QByteArray mirror = ReadAll(users);
    // An archive folder that cannot be listed (root lists every folder).
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(mdlFunLib::PathBytes(gdb->sDBPath).constData(), 0300), 0);
        EXPECT_FALSE(gdb->RebuildDB({}));
        ASSERT_EQ(::chmod(mdlFunLib::PathBytes(gdb->sDBPath).constData(), 0700), 0);
        EXPECT_EQ(Rows(), 2);
    }
    db::UserRecord ute;
    ute.sUserName = QStringLiteral("Ute");
    EXPECT_EQ(gdb->User_Query(ute), 1);
    EXPECT_EQ(ReadAll(users), mirror);
    QStringList left;
    std::vector<mdlFunLib::FolderEntry> entries;
    ASSERT_TRUE(mdlFunLib::ListFolder(gdb->sDBPath, entries));
    for (const auto& e : entries)
        if (e.sName.startsWith(u'.')) left << e.sName;
    EXPECT_EQ(left, QStringList());
}

// A start that finds no database beside an archive of exams and users, killed (SIGKILL, in a
// process of its own) at moments from the database's making to its last row: the next start finds
// every exam and user, whole; a start whose rebuild cannot complete leaves the database unprepared,
// never empty; and Users.100 is never written from an empty user table.
TEST_P(ArchiveTest, AStartsOwnRebuildCutShortLeavesNoDatabaseTakenAsWhole) {
    constexpr int kExams = 40;
    ASSERT_TRUE(QDir().mkpath(Archive("2024/02")));
    for (int k = 1; k <= kExams; ++k) {
        testsupport::TrcContent c;
        c.flags = {1, 0, 0, 0, 0, 0};
        c.channels[0] = testsupport::Pattern(60, k);
        c.editHead = [k](QByteArray& f) {
            testsupport::PutText(f, testsupport::trcoff::kName, 60, QByteArray("P") + QByteArray::number(k));
            testsupport::PutDate(f, testsupport::trcoff::kStart2, vb::MakeDate(2024, 2, 1, 0, k, 0));
        };
        Write(Archive(QStringLiteral("2024/02/%1-P%1-20240201.trc").arg(k)), testsupport::BuildTrc30(c));
    }
    const QString users = Archive("Users.100");
    Write(users, testsupport::UserRecord("Anna", "a1", 1, 3) + testsupport::UserRecord("Bert", "b2", 2, 1) +
                     testsupport::UserRecord("Cleo", "c3", 3, 0));
    ASSERT_TRUE(gdb->RebuildDB({}));
    ASSERT_EQ(Rows(), kExams);
    const QByteArray mirror = ReadAll(users);
    const auto userCount = [&] {
        int n = 0;
        for (const char* name : {"Anna", "Bert", "Cleo"}) {
            db::UserRecord u;
            u.sUserName = QLatin1String(name);
            n += gdb->User_Query(u) == 1 ? 1 : 0;
        }
        return n;
    };
    for (const char* moment : {"Creating Database...", "Searching files...", "Exam : Get Files = 20,",
                               "Exam : Add Records = 1 ", "Exam : Add Records = 40 "}) {
        SCOPED_TRACE(moment);
        ASSERT_NO_FATAL_FAILURE(DropLive());
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            (void)Start([moment](const QString& s) {
                if (s.startsWith(QLatin1String(moment))) (void)::raise(SIGKILL);
            });
            ::_exit(3);  // the moment never came
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the start ended before " << moment;
        EXPECT_TRUE(Start());
        EXPECT_EQ(Rows(), kExams);
        EXPECT_EQ(userCount(), 3);
        EXPECT_EQ(ReadAll(users), mirror);
    }
    // A start whose rebuild cannot complete (the mirror cannot be read): unprepared, and the next
    // start that can read it builds the database whole.
    ASSERT_NO_FATAL_FAILURE(DropLive());
    ASSERT_TRUE(QFile::rename(users, users + ".away"));
    ASSERT_TRUE(QDir().mkpath(users));
    EXPECT_FALSE(Start());
    EXPECT_FALSE(gdb->bInitOK);
    ASSERT_TRUE(QDir(users).removeRecursively());
    ASSERT_TRUE(QFile::rename(users + ".away", users));
    EXPECT_TRUE(Start());
    EXPECT_EQ(Rows(), kExams);
    EXPECT_EQ(userCount(), 3);
    // A user added afterwards joins the three in the mirror.
    db::UserRecord dora;
    dora.sUserName = QStringLiteral("Dora");
    dora.sPassword = QStringLiteral("d4");
    ASSERT_EQ(gdb->User_Add(dora), 1);
    EXPECT_EQ(ReadAll(users).size(), mirror.size() / 3 * 4);
}

// A database that could not be prepared (its rebuild could not complete) is tried again when an
// unlinked bed's automatic archive asks, but never inside the bed's second: the preparation, which
// may rebuild the whole archive, runs from the event loop after it, and the next second archives.
TEST_P(ArchiveTest, ABedsSecondNeverPreparesTheDatabaseItself) {
    gdb->nAutoArchiveTimer = 10;
    ArchiveExams({"Anna"});
    const QString users = Archive("Users.100");
    Write(users, testsupport::UserRecord("Ute", "pw", 1, 1));
    auto bed = LiveBedWithRecording(120, QStringLiteral("Eve"));
    ASSERT_NO_FATAL_FAILURE(DropLive());
    ASSERT_TRUE(QFile::rename(users, users + ".away"));
    ASSERT_TRUE(QDir().mkpath(users));
    ASSERT_FALSE(Start());
    ASSERT_TRUE(QDir(users).removeRecursively());
    ASSERT_TRUE(QFile::rename(users + ".away", users));

    clock.AdvanceMs(601U * 1000U);
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_FALSE(gdb->bInitOK) << "the bed's second prepared the database";
    EXPECT_TRUE(bed->HaveData());
    QCoreApplication::processEvents();
    ASSERT_TRUE(gdb->bInitOK) << "the preparation was not tried after the bed's second";
    EXPECT_EQ(Rows(), 1);
    clock.AdvanceMs(1000);
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_EQ(Rows(), 2);
    EXPECT_FALSE(bed->HaveData());
}

// Another station's recording put at the new exam's name in the moment between its row and its
// files (the database gave a name no file held; only a writer at that moment can get there): the
// archive refuses, removes its own row and nothing else, and that recording stays byte for byte.
TEST_P(ArchiveTest, AnArchiveRefusedByAFileThatStandsLeavesThatFileAsItWas) {
    // The real database, with the other station's write at that moment.
    class OtherWriterAtOnce final : public bed::DatabasePort {
    public:
        explicit OtherWriterAtOnce(clsDB& d) : m_real(d) {}
        [[nodiscard]] bool bInitOK() const override { return m_real.bInitOK(); }
        bool PrepareAgain() override { return m_real.PrepareAgain(); }
        [[nodiscard]] int32_t nAutoArchiveTimer() const override { return m_real.nAutoArchiveTimer(); }
        [[nodiscard]] QString sDBPath() const override { return m_real.sDBPath(); }
        int32_t Exam_Add(clsExamInfo& e, bool bNewExamID) override {
            const int32_t r = m_real.Exam_Add(e, bNewExamID);
            if (r == 1) {
                sTrace = m_real.sDBPath() + u'/' + e.sFilePath + QStringLiteral(".trc");
                Write(sTrace, "another station's recording");
            }
            return r;
        }
        int32_t Exam_Update(const clsExamInfo& e) override { return m_real.Exam_Update(e); }
        int32_t Exam_Del(int32_t n) override { return m_real.Exam_Del(n); }
        int32_t Exam_DelRow(int32_t n) override { return m_real.Exam_DelRow(n); }
        void SetQuiet(bool b) override { m_real.SetQuiet(b); }
        [[nodiscard]] QString QuietFailure() const override { return m_real.QuietFailure(); }
        QString sTrace;

    private:
        db::BedDatabase m_real;
    };
    OtherWriterAtOnce other(*gdb);
    bed::SetDatabasePort(&other);
    auto bed = LiveBedWithRecording(300, QStringLiteral("Anna"));
    ASSERT_TRUE(bed->LockDevice(0));
    EXPECT_FALSE(bed->SaveArchive());
    bed::SetDatabasePort(port.get());
    ASSERT_FALSE(other.sTrace.isEmpty()) << "no row was added";
    EXPECT_EQ(ReadAll(other.sTrace), "another station's recording");
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(bed->CTG.Count(), 300);
    EXPECT_TRUE(QFileInfo::exists(stem + QStringLiteral(".trc")));
    EXPECT_TRUE(bed->UnlockDevice());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveTest, ::testing::Values(0, 2), [](const auto& p) {
    return p.param == 0 ? std::string("Embedded") : std::string("MySQL");
});

}  // namespace
