// The backup: a first run copies the visible archive tree, an unchanged file is never copied again,
// a changed time copies it again, hidden files are counted but not copied, a stop leaves only whole
// files; and the window's settings, its refusals and a picture of it.
#include <QComboBox>
#include <QDateTime>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "Viewer/database/BackupRun.h"
#include "Viewer/database/DBLink.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/database/forms/frmBackup.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"

namespace {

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

TEST_F(Backup, ABackupFolderInsideTheArchiveIsNotCopiedIntoItself) {
    const QString inside = Archive() + "/mirror";
    ASSERT_TRUE(QDir().mkpath(inside));
    db::BackupRun run(Archive(), inside);
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone);
    EXPECT_FALSE(QFileInfo::exists(inside + "/mirror"));
    EXPECT_TRUE(QFile::exists(inside + "/2024/06/Eva-2.trc"));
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
    EXPECT_EQ(form.lblBackupTime->text(), "2024-06-02 10:00");

    form.cmdBackup->click();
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

TEST_F(Backup, TheDatabaseConnectionEndsBeforeItsFileIsCopied) {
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
