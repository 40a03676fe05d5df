// The backup: a first run copies the visible archive tree, an unchanged file is never copied again,
// a changed time copies it again, hidden files are counted but not copied, a stop leaves only whole
// files, special files are skipped unopened, copies keep their modes, a full disk is told and the
// run goes on, the database copy holds one state; and the window's settings, its refusals and a
// picture of it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDateTime>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "Viewer/database/BackupRun.h"
#include "Viewer/database/DBLink.h"
#include "Viewer/database/NameKey.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/frmBackup.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/forms/frmMsgBox.h"
#include "common/platform/Paths.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"
#include "tests/support/QStringPrint.h"

namespace {

// The permission bits of a file.
int OwnMode(const QString& f) {
    struct stat st {};
    return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

class Backup : public dbformstest::World {
protected:
    void SetUp() override {
        World::SetUp();
        dest = env.Root() + "/Backup";
        // The archive: folders keep their letter case, names too.
        for (const char* f : {"2024/05/Anna-Adler-1.trc", "2024/05/Anna-Adler-1.RPT1", "2024/06/Eva-2.trc",
                              "2024/06/Eva-2.mvs", "Users.100"})
            Touch(Archive() + "/" + QString::fromLatin1(f), QByteArray("content of ") + f);
        Touch(Archive() + "/.hidden-note");
        Touch(Archive() + "/.cache/inside.trc");
    }
    // The files under a folder, relative, sorted.
    static QStringList Tree(const QString& root) {
        QStringList out;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next().mid(root.size() + 1);
        out.sort();
        return out;
    }
    static void SetTime(const QString& path, const QDateTime& t) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }
    [[nodiscard]] QString LastPrompt() const {
        return env.msgBox.shown.empty() ? QString() : env.msgBox.shown.back().sPrompt;
    }
    QString dest;
};

TEST_F(Backup, TheFirstRunCopiesEveryVisibleFileTheSecondNothing) {
    db::BackupRun first(Archive(), dest);
    ASSERT_TRUE(QDir().mkpath(dest));
    std::vector<int64_t> steps;
    first.progress = [&steps](int64_t nDone, int64_t) { steps.push_back(nDone); };
    EXPECT_EQ(first.Run(), db::BackupRun::Outcome::kDone);
    // The database file is part of the archive folder and is backed up with it.
    const QStringList expected{"2024/05/Anna-Adler-1.RPT1",
                               "2024/05/Anna-Adler-1.trc",
                               "2024/06/Eva-2.mvs",
                               "2024/06/Eva-2.trc",
                               "Users.100",
                               "exam.sqlite"};
    EXPECT_EQ(Tree(dest), expected);
    EXPECT_EQ(first.FilesTotal(), 8);  // the hidden file and the one in the hidden folder count
    EXPECT_EQ(first.FilesDone(), 7);   // the hidden folder is not walked
    EXPECT_EQ(first.FilesCopied(), 6);
    EXPECT_EQ(steps.size(), 7U);
    QFile copy(dest + "/2024/05/Anna-Adler-1.trc");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "content of 2024/05/Anna-Adler-1.trc");
    EXPECT_EQ(QFileInfo(copy).lastModified(),
              QFileInfo(Archive() + "/2024/05/Anna-Adler-1.trc").lastModified());

    db::BackupRun second(Archive(), dest);
    EXPECT_EQ(second.Run(), db::BackupRun::Outcome::kDone);
    EXPECT_EQ(second.FilesCopied(), 0);
}

TEST_F(Backup, AChangedTimeEitherWayCopiesAgainAndDeletedFilesStay) {
    db::BackupRun(Archive(), dest).Run();
    const QString a = Archive() + "/2024/06/Eva-2.trc";
    const QDateTime t = QFileInfo(a).lastModified();
    Touch(a, "newer content");
    SetTime(a, t.addSecs(60));
    SetTime(dest + "/2024/05/Anna-Adler-1.RPT1", t.addSecs(3600));  // the copy is the newer one
    ASSERT_TRUE(QFile::remove(Archive() + "/Users.100"));
    db::BackupRun run(Archive(), dest);
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone);
    EXPECT_EQ(run.FilesCopied(), 2);
    QFile copy(dest + "/2024/06/Eva-2.trc");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "newer content");
    EXPECT_TRUE(QFile::exists(dest + "/Users.100"));
}

// A backup inside what it saves is no backup: a folder that is the archive folder or lies inside it
// (also through a link or "..") is refused, nothing is made or copied there, and the window says
// so once; the folder beside the archive that shares its name's start is a folder like any other.
TEST_F(Backup, ABackupFolderInsideTheArchiveIsRefused) {
    ASSERT_TRUE(QFile::link(Archive() + "/2024", env.Root() + "/into-archive"));
    const QStringList inside{Archive(),
                             Archive() + "/",
                             Archive() + "/2024",
                             Archive() + "/2024/05",
                             Archive() + "/mirror/new",
                             Archive() + "/2024/../mirror",
                             Archive() + "/missing/../mirror",
                             env.Root() + "/into-archive/sub"};
    for (const QString& target : inside) {
        db::BackupRun run(Archive(), target);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kRefused) << target.toStdString();
        EXPECT_EQ(run.FilesCopied(), 0) << target.toStdString();
        env.msgBox.shown.clear();
        gAppAttr->sBackupPath = target;
        frmBackup form;
        form.show();
        form.cmdBackup->click();
        ASSERT_EQ(env.msgBox.shown.size(), 1U) << target.toStdString();
        EXPECT_EQ(LastPrompt(), target + "\r\n" + LangStr(968));
        EXPECT_EQ(form.lblBackupTime->text(), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/mirror"));
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/missing"));
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/2024/Users.100"));
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/2024/05/2024"));
    db::BackupRun beside(Archive(), Archive() + "-copy");
    EXPECT_EQ(beside.Run(), db::BackupRun::Outcome::kDone);
    EXPECT_TRUE(QFile::exists(Archive() + "-copy/2024/06/Eva-2.trc"));
}

// The folder shows where it lies on this machine, but a setting the user did not change keeps the
// text it holds (a Windows path stays one); a folder chosen anew is stored as chosen.
TEST_F(Backup, AnUnchangedFolderKeepsTheSettingsOwnText) {
    for (const QString& stored : {QStringLiteral("D:\\fmBackup"), QStringLiteral("e:\\Ward\\Copies\\")}) {
        gAppAttr->sBackupPath = stored;
        frmBackup form;
        form.show();
        EXPECT_EQ(form.txtBackupPath->text(), platform::MapWindowsPath(stored));
        form.close();
        EXPECT_EQ(clsAppAttr().sBackupPath, stored);
    }
    gAppAttr->sBackupPath = QStringLiteral("D:\\fmBackup");
    frmBackup form;
    form.show();
    picked = dest;
    form.cmdBrowseBackupPath_Click();
    form.close();
    EXPECT_EQ(clsAppAttr().sBackupPath, dest);
}

TEST_F(Backup, TheWindowRunsStoresItsSettingsAndRefusesToCloseWhileRunning) {
    gAppAttr->sBackupPath = dest;
    gAppAttr->nBackupRemind = 14;
    frmBackup form;
    form.show();
    EXPECT_EQ(form.txtBackupPath->text(), dest);
    EXPECT_EQ(form.cboBackupRemind->currentText(), "14");
    form.cboBackupRemind->setCurrentIndex(form.cboBackupRemind->findData(30));
    // While the run is going: a close is refused, then Stop ends it after the file in hand.
    bool bRefused = false;
    QTimer::singleShot(0, &form, [&] {
        form.close();
        bRefused = form.isVisible() && LastPrompt() == LangStr(838);
        EXPECT_EQ(form.cmdBackup->text(), LangStr(837));
        form.cmdBackup->click();
    });
    form.cmdBackup->click();
    EXPECT_TRUE(bRefused);
    EXPECT_FALSE(form.Running());
    EXPECT_EQ(form.cmdBackup->text(), LangStr(836));
    EXPECT_NE(LastPrompt(), LangStr(839)) << "a stopped run ends without a message";
    const QStringList stopped = Tree(dest);
    EXPECT_LT(stopped.size(), 6);
    // Only whole files under their own names: no temporary copy is left.
    for (const QString& f : stopped)
        EXPECT_FALSE(f.contains(".trc.") || f.contains(".mvs.")) << f.toStdString();
    EXPECT_EQ(form.lblBackupTime->text(), QString()) << "a stopped run is no backup to count from";

    form.cmdBackup->click();
    EXPECT_EQ(form.lblBackupTime->text(), "2024-06-02 10:00");
    EXPECT_EQ(LastPrompt(), LangStr(839));
    EXPECT_EQ(form.pgbBackup->value(), 87) << "7 of 8 files: the hidden folder is not walked";
    EXPECT_EQ(Tree(dest).size(), 6);
    form.close();
    EXPECT_FALSE(form.isVisible());
    const clsAppAttr stored;
    EXPECT_EQ(stored.sBackupPath, dest);
    EXPECT_EQ(stored.nBackupRemind, 30);
    EXPECT_EQ(stored.BackupTime(), "2024-06-02 10:00");
}

// The window copies the database through its open connection and leaves the file unheld after.
TEST_F(Backup, TheDatabaseCopyHoldsTheLastWriteAndTheConnectionEndsAfter) {
    clsExamInfo e;
    e.sName = QStringLiteral("Lena Lang");
    e.sFilePath = QStringLiteral("2024/06");
    ASSERT_EQ(gDB->Exam_Add(e, true), 1);
    ASSERT_TRUE(gDB->IsConnected());
    gAppAttr->sBackupPath = dest;
    frmBackup form;
    form.show();
    form.cmdBackup->click();
    EXPECT_EQ(LastPrompt(), LangStr(839));
    EXPECT_FALSE(gDB->IsConnected());
    // The copy holds the last write.
    auto copy = db::MakeQtLink(0);
    ASSERT_TRUE(copy->OpenFile(dest + "/" + clsDB::EmbeddedFileName(), 5));
    db::Rows rows;
    ASSERT_TRUE(copy->Exec("Select sName From Exam", {}, &rows));
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows.front().value(0).toString(), "Lena Lang");
    copy->Close();
    // The next operation opens it again.
    clsExamInfo back;
    EXPECT_TRUE(gDB->Exam_GetOne(e.nExamID, back));
}

// FIFOs and sockets in the archive tree are neither opened nor copied: the run ends (a FIFO opened
// for reading would wait for a writer for ever).
TEST_F(Backup, SpecialFilesAreSkippedWithoutBeingOpened) {
    const QString fifo = Archive() + "/2024/05/pipe.trc";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sock = Archive() + "/2024/bed.sock";
    // A socket's entry made without opening a socket: a unit test opens none.
    ASSERT_EQ(::mknod(QFile::encodeName(sock).constData(), S_IFSOCK | 0600, 0), 0);

    db::BackupRun run(Archive(), dest);
    std::atomic<bool> bEnded{false};
    db::BackupRun::Outcome outcome = db::BackupRun::Outcome::kFailed;
    std::thread walk([&] {
        outcome = run.Run();
        bEnded = true;
    });
    for (int i = 0; i < 200 && !bEnded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool bHung = !bEnded;
    if (bHung) {
        // Gives the waiting reader its end of file, so that the walk can finish.
        const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) ::close(w);
    }
    walk.join();
    EXPECT_FALSE(bHung) << "the backup waited on the FIFO";
    EXPECT_EQ(outcome, db::BackupRun::Outcome::kDone);
    EXPECT_EQ(run.FilesFailed(), 0);
    EXPECT_EQ(run.FilesTotal(), 8);
    EXPECT_FALSE(QFileInfo::exists(dest + "/2024/05/pipe.trc"));
    EXPECT_FALSE(QFileInfo::exists(dest + "/2024/bed.sock"));
    EXPECT_TRUE(QFile::exists(dest + "/2024/06/Eva-2.trc"));
}

// The copies keep the owner-only mode of the database and the user file, and any other mode.
TEST_F(Backup, CopiesKeepTheirSourcesPermissionBits) {
    ASSERT_TRUE(
        QFile::setPermissions(Archive() + "/Users.100", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const auto group = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(Archive() + "/2024/06/Eva-2.trc", group));
    db::BackupRun run(Archive(), dest);
    run.CopyDatabaseThrough(*database);
    ASSERT_EQ(run.Run(), db::BackupRun::Outcome::kDone);
    const auto mode = OwnMode;
    EXPECT_EQ(mode(dest + "/exam.sqlite"), 0600);
    EXPECT_EQ(mode(dest + "/Users.100"), 0600);
    EXPECT_EQ(mode(dest + "/2024/06/Eva-2.trc"), 0640);
    EXPECT_EQ(mode(dest + "/2024/05/Anna-Adler-1.trc"), mode(Archive() + "/2024/05/Anna-Adler-1.trc"));
}

// A disk that takes no more than 16 KiB per file: the files that fit are copied, the others are
// told once at the end with how many failed, the first one and why; the last backup time stays.
TEST_F(Backup, AFullDiskIsToldOnceTheRunGoesOnAndTheLastBackupTimeStays) {
    constexpr rlim_t kLimit = 16 * 1024;
    Touch(Archive() + "/2024/05/Big-1.trc", QByteArray(64 * 1024, 'b'));
    Touch(Archive() + "/2024/06/Big-2.trc", QByteArray(64 * 1024, 'c'));
    const int nTooBig =
        2 + (QFileInfo(Archive() + "/exam.sqlite").size() > static_cast<qint64>(kLimit) ? 1 : 0);
    gAppAttr->sBackupPath = dest;
    gAppAttr->SetBackupTime("2024-05-01 09:00");
    frmBackup form;
    form.show();
    env.msgBox.shown.clear();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = kLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    form.cmdBackup->click();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    ASSERT_EQ(env.msgBox.shown.size(), 1U) << "told once";
    const QString told = env.msgBox.shown.front().sPrompt;
    EXPECT_TRUE(told.startsWith(LangStr(826) + QStringLiteral(" %1\r\n").arg(nTooBig))) << told.toStdString();
    // The first file that failed, and why (the system's words, or the database's for its copy).
    static const QRegularExpression first(QStringLiteral("/(Big-[12]\\.trc|exam\\.sqlite): \\S"));
    EXPECT_TRUE(first.match(told).hasMatch()) << told.toStdString();
    for (const char* f : {"2024/05/Anna-Adler-1.trc", "2024/05/Anna-Adler-1.RPT1", "2024/06/Eva-2.trc",
                          "2024/06/Eva-2.mvs", "Users.100"})
        EXPECT_TRUE(QFile::exists(dest + "/" + QLatin1String(f))) << f;
    EXPECT_FALSE(QFile::exists(dest + "/2024/05/Big-1.trc"));
    EXPECT_EQ(form.lblBackupTime->text(), "2024-05-01 09:00");
    const QString log = dbformstest::ErrorLog();
    EXPECT_TRUE(log.contains("Big-1.trc Copy to ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Big-2.trc Copy to ")) << log.toStdString();
    form.close();
    const clsAppAttr stored;
    EXPECT_EQ(stored.BackupTime(), "2024-05-01 09:00");
    frmMsgBox box;
    box.Prepare(told, msgbox::kExclamation, QString());
    EXPECT_TRUE(box.grab().save(RenderDir() + "/frmBackup-failed.png"));
}

// Another connection archives exams while the backup copies the database, a batch at a time in
// place of the one before: every copy opens whole and holds one batch entirely (or none yet).
TEST_F(Backup, TheDatabaseCopyHoldsOneStateWhileExamsAreArchived) {
    {
        // Megabytes of other data before the exams: a copy takes a while from the file's first
        // page to the pages the batches change.
        auto pad = db::MakeQtLink(0);
        ASSERT_TRUE(pad->OpenFile(Archive() + "/exam.sqlite", 5));
        ASSERT_TRUE(pad->Exec(QStringLiteral("Create Table Pad (b Blob)")));
        ASSERT_TRUE(pad->Exec(QStringLiteral("Insert Into Pad Values (zeroblob(16000000))")));
        pad->Close();
    }
    Fill(1000);
    constexpr int kBatch = 10;
    constexpr int kCopies = 12;
    std::atomic<bool> bStop{false};
    std::atomic<int> nBatches{0};
    const QString file = Archive() + "/exam.sqlite";
    std::thread writer([&] {
        const QString conn = QStringLiteral("archiving-station");
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            c.setDatabaseName(file);
            c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20000"));
            if (c.open() && db::RegisterNameCompare(c.driver()->handle())) {
                QSqlQuery q(c);
                // Commits as fast as the station can make them.
                (void)q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
                const QString filler(1500, u'x');
                for (int b = 0; !bStop; ++b) {
                    // Each batch takes the place of the one before: the file keeps its size.
                    bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                              q.exec(QStringLiteral("Delete From Exam Where sName='batch'"));
                    for (int i = 0; ok && i < kBatch; ++i) {
                        ok = q.prepare(
                            QStringLiteral("Insert Into Exam (nExamID, sName, sStation) Values (?, ?, ?)"));
                        q.addBindValue(100000 + b * kBatch + i);
                        q.addBindValue(QStringLiteral("batch"));
                        q.addBindValue(filler);
                        ok = ok && q.exec();
                    }
                    if (ok && q.exec(QStringLiteral("COMMIT")))
                        ++nBatches;
                    else
                        (void)q.exec(QStringLiteral("ROLLBACK"));
                }
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(conn);
    });
    for (int i = 0; i < 2000 && nBatches < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int nCopies = 0;
    for (int i = 0; i < kCopies && nBatches >= 2; ++i) {
        db::BackupRun run(Archive(), dest);
        run.CopyDatabaseThrough(*database);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone) << run.FirstFailure().toStdString();
        auto copy = db::MakeQtLink(0);
        EXPECT_TRUE(copy->OpenFile(dest + "/exam.sqlite", 5));
        db::Rows check, count;
        EXPECT_TRUE(copy->Exec(QStringLiteral("PRAGMA quick_check"), {}, &check));
        EXPECT_TRUE(!check.empty() && check.front().value(0).toString() == "ok") << "copy " << i;
        EXPECT_TRUE(copy->Exec(QStringLiteral("Select Count(*) From Exam Where sName='batch'"), {}, &count));
        const int n = count.empty() ? -1 : count.front().value(0).toInt();
        EXPECT_TRUE(n == 0 || n == kBatch) << "copy " << i << " holds " << n << " exams of the batches";
        copy->Close();
        ++nCopies;
    }
    bStop = true;
    writer.join();
    EXPECT_EQ(nCopies, kCopies);
    EXPECT_GT(nBatches, 2);
}

TEST_F(Backup, AFolderThatCannotBeWrittenStartsNothing) {
    Touch(env.Root() + "/plain-file");
    gAppAttr->sBackupPath = env.Root() + "/plain-file/sub";
    frmBackup form;
    form.show();
    form.cmdBackup->click();
    EXPECT_EQ(LastPrompt(), env.Root() + "/plain-file/sub\r\n" + LangStr(846));
    EXPECT_EQ(form.lblBackupTime->text(), QString()) << "the time label keeps its old text";
    EXPECT_FALSE(form.Running());
}

TEST_F(Backup, RendersForTheEye) {
    Fill(300);
    for (int i = 1; i <= 300; ++i) Touch(Archive() + "/" + testsupport::FillStem(i) + ".trc");
    gAppAttr->sBackupPath = dest;
    gAppAttr->nBackupRemind = 7;
    frmBackup form;
    form.show();
    form.cmdBackup->click();
    EXPECT_EQ(Tree(dest).size(), 306);
    EXPECT_TRUE(form.grab().save(RenderDir() + "/frmBackup.png"));
    form.close();
}

}  // namespace
