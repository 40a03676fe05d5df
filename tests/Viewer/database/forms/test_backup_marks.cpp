// The backup knows the archive however it is reached: through a mount that reports another device
// (an overlay whose upper layer holds the archive) a target in, at or around the archive is refused
// before anything is made, and such a mount inside the archive, of the archive or of the backup, is
// not walked. The run's mark decides; without a mount, a copy of the mark put where the check looks
// shows the same. The mark itself is never backed up and never left behind.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <optional>

#include "Viewer/database/BackupRun.h"
#include "Viewer/database/FolderMark.h"
#include "Viewer/database/forms/frmBackup.h"
#include "common/forms/frmMsgBox.h"
#include "common/funlib/FolderWalk.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"
#include "tests/support/OverlayMount.h"
#include "tests/support/QStringPrint.h"

namespace {

using mdlFunLib::PathBytes;

using testsupport::OverlayMount;

dev_t DeviceOf(const QString& path) {
    struct stat st {};
    return ::stat(PathBytes(path).constData(), &st) == 0 ? st.st_dev : 0;
}

class BackupMarks : public dbformstest::World {
protected:
    void SetUp() override {
        World::SetUp();
        dest = env.Root() + "/Backup";
        for (const char* f : {"2024/05/1-Anna-20240501.trc", "2024/06/2-Eva-20240602.trc", "Users.100"})
            Touch(Archive() + "/" + QString::fromLatin1(f), QByteArray("content of ") + f);
    }
    // The marks standing in a folder (none once a run has ended).
    static QStringList Marks(const QString& folder) {
        QStringList out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (db::FolderMark::IsMarkName(name)) out << name;
        return out;
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The window's run for this folder: the one message it shows.
    QString WindowSays(const QString& target) {
        env.msgBox.shown.clear();
        gAppAttr->sBackupPath = target;
        frmBackup form;
        form.show();
        form.cmdBackup->click();
        return env.msgBox.shown.size() == 1U ? env.msgBox.shown.back().sPrompt : QStringLiteral("<not once>");
    }
    QString dest;
};

// Without a mount: a copy of the run's mark where the check looks makes that folder the archive.
// On the target's way or where the walk would write, the run is refused before anything is made;
// inside the archive, that folder is not walked and the log names it.
TEST_F(BackupMarks, ACopyOfTheMarkMakesAFolderTheArchiveWhereverItStands) {
    struct Case {
        const char* what;
        QString target;      // the backup folder
        QString markCopyIn;  // where the copy of the mark goes
        bool refused;
    };
    ASSERT_TRUE(QDir().mkpath(dest + "/2024/05"));
    const QList<Case> cases{
        {"the target", dest, dest, true},
        {"above the target", dest + "/new/deeper", dest, true},
        {"where the walk writes", dest, dest + "/2024", true},
        {"a folder of the archive", dest, Archive() + "/2024/06", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::BackupRun run(Archive(), c.target);
        QString copied;
        run.markMade = [&](const QString& mark) {
            copied = c.markCopyIn + "/" + QFileInfo(mark).fileName();
            ASSERT_TRUE(QFile::copy(mark, copied));
        };
        // A folder of the archive not walked leaves the backup without its files: not complete.
        EXPECT_EQ(run.Run(), c.refused ? db::BackupRun::Outcome::kRefused : db::BackupRun::Outcome::kFailed)
            << run.FirstFailure().toStdString();
        ASSERT_FALSE(copied.isEmpty()) << "no mark was made";
        if (c.refused) {
            EXPECT_EQ(run.FilesCopied(), 0);
            EXPECT_FALSE(QFileInfo::exists(dest + "/Users.100"));
            EXPECT_FALSE(QFileInfo::exists(dest + "/new"));
        } else {
            EXPECT_EQ(Read(dest + "/2024/05/1-Anna-20240501.trc"), "content of 2024/05/1-Anna-20240501.trc");
            EXPECT_FALSE(QFileInfo::exists(dest + "/2024/06/2-Eva-20240602.trc"));
            EXPECT_TRUE(dbformstest::ErrorLog().contains(Archive() + "/2024/06"))
                << dbformstest::ErrorLog().toStdString();
        }
        EXPECT_EQ(Marks(Archive()), QStringList()) << "the run's mark was left";
        EXPECT_EQ(Marks(dest), QStringList(QFileInfo(copied).fileName())
                                   .filter(QRegularExpression(c.markCopyIn == dest ? "." : "^$")));
        ASSERT_TRUE(QFile::remove(copied));
    }
}

// A killed run's mark goes with the next run; a running run's mark stays (its lock holds it).
TEST_F(BackupMarks, AKilledRunsMarkGoesARunningOnesStays) {
    db::BackupRun first(Archive(), dest);
    ASSERT_EQ(first.Run(), db::BackupRun::Outcome::kDone) << first.FirstFailure().toStdString();
    const QString stale = Archive() + "/.calvora-mark-0123456789abcdef0123456789abcdef";
    Touch(stale, "Calvora backup run 0123456789abcdef0123456789abcdef\n");
    const db::FolderMark running(Archive());
    ASSERT_TRUE(running.Made()) << running.Why().toStdString();
    db::BackupRun run(Archive(), dest);
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone) << run.FirstFailure().toStdString();
    EXPECT_EQ(run.FilesTotal(), first.FilesTotal()) << "a mark counted";
    EXPECT_EQ(run.FilesDone(), first.FilesTotal());
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(Marks(Archive()), QStringList(QFileInfo(running.Path()).fileName()));
    EXPECT_EQ(Marks(dest), QStringList());
}

// The archive's parent seen through an overlay: the archive's folders have the same inodes under
// another device. A target at, in or around the archive that way is refused by the run and by the
// window before anything is made, and the live files stay as they were; a run into a real folder
// beside it ends complete.
TEST_F(BackupMarks, ATargetThroughAnOverlayOfTheArchivesParentIsRefusedBeforeAnythingIsMade) {
    const QString parent = QFileInfo(Archive()).absolutePath(), name = QFileInfo(Archive()).fileName();
    const QString view = env.Root() + "/view";
    const OverlayMount overlay(parent, env.Root() + "/overlay", view);
    MOUNT_OR_SKIP(overlay);
    ASSERT_NE(DeviceOf(view + "/" + name), DeviceOf(Archive())) << "the overlay shows the same device";
    // An old copy of the archive standing inside it under its own name: through the parent its
    // files would be mapped onto the live ones.
    Touch(Archive() + "/" + name + "/Users.100", "an old users' file");
    const QByteArray users = Read(Archive() + "/Users.100");
    for (const QString& target :
         {view + "/" + name, view + "/" + name + "/Backup", view + "/" + name + "/2024/new/deeper", view}) {
        SCOPED_TRACE(target.toStdString());
        db::BackupRun run(Archive(), target);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kRefused);
        EXPECT_EQ(run.FilesCopied(), 0);
        EXPECT_EQ(WindowSays(target), target + "\r\n" + LangStr(968));
    }
    EXPECT_EQ(Read(Archive() + "/Users.100"), users);
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/Backup"));
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/2024/new"));
    EXPECT_FALSE(QFileInfo::exists(parent + "/2024"));
    EXPECT_EQ(Marks(Archive()), QStringList());
    db::BackupRun beside(Archive(), dest);
    EXPECT_EQ(beside.Run(), db::BackupRun::Outcome::kDone) << beside.FirstFailure().toStdString();
}

// Overlays inside the archive, one of the archive itself and one of the folder that holds the
// backup: the walk meets the archive and the backup through them and walks neither, and says the
// run is not complete.
TEST_F(BackupMarks, AnOverlayInsideTheArchiveIsNotWalkedIntoItselfNorIntoTheBackup) {
    const QString disk = env.Root() + "/disk", backup = disk + "/Backup";
    ASSERT_TRUE(QDir().mkpath(backup));
    const OverlayMount archiveView(Archive(), env.Root() + "/overlay-a", Archive() + "/2024/view");
    MOUNT_OR_SKIP(archiveView);
    const OverlayMount backupView(disk, env.Root() + "/overlay-b", Archive() + "/2024/disk");
    MOUNT_OR_SKIP(backupView);
    db::BackupRun run(Archive(), backup);
    // Two folders of the archive not walked: the run is not complete.
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kFailed) << run.FirstFailure().toStdString();
    EXPECT_EQ(run.FilesFailed(), 2);
    EXPECT_EQ(run.FilesTotal(), run.FilesDone());
    EXPECT_FALSE(QFileInfo::exists(backup + "/2024/view/Users.100")) << "the archive walked again";
    EXPECT_FALSE(QFileInfo::exists(backup + "/2024/disk/Backup")) << "the backup walked into";
    EXPECT_EQ(Read(backup + "/Users.100"), "content of Users.100");
    EXPECT_EQ(Read(backup + "/2024/06/2-Eva-20240602.trc"), "content of 2024/06/2-Eva-20240602.trc");
    EXPECT_EQ(Marks(Archive()), QStringList());
    EXPECT_EQ(Marks(backup), QStringList());
}

// The archive's parent seen through an overlay, the target its top: the archive shows at
// <target>/<archive's name>, so the walk would copy the archive into its own parent. Refused before
// anything is made, by the run and by the window.
TEST_F(BackupMarks, ATargetThatHoldsTheArchiveUnderAMountIsRefusedBeforeAnythingIsMade) {
    const QString parent = QFileInfo(Archive()).absolutePath();
    const QString view = env.Root() + "/view";
    const OverlayMount overlay(parent, env.Root() + "/overlay", view);
    MOUNT_OR_SKIP(overlay);
    const QStringList before = QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    db::BackupRun run(Archive(), view);
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kRefused) << run.FirstFailure().toStdString();
    EXPECT_EQ(run.FilesCopied(), 0);
    EXPECT_EQ(WindowSays(view), view + "\r\n" + LangStr(968));
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_EQ(Marks(Archive()), QStringList());
}

// A mount that shows only a folder below the archive (its year folder through an overlay, under
// another device), at the target, above it or inside it: the walk would write the archive's top
// files and a copy of the archive into that year folder. Refused before anything is made, and no
// mark of the run is left in any folder of the archive.
TEST_F(BackupMarks, ATargetShowingAFolderBelowTheArchiveIsRefusedBeforeAnythingIsMade) {
    const QString year = Archive() + "/2024", view = env.Root() + "/view";
    const OverlayMount overlay(year, env.Root() + "/overlay", view);
    MOUNT_OR_SKIP(overlay);
    const QStringList before = QDir(year).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    ASSERT_TRUE(QDir().mkpath(dest));
    const OverlayMount inside(year, env.Root() + "/overlay-in", dest + "/old");
    MOUNT_OR_SKIP(inside);
    for (const QString& target : {view, view + "/new/deeper", view + "/05", dest}) {
        SCOPED_TRACE(target.toStdString());
        db::BackupRun run(Archive(), target);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kRefused) << run.FirstFailure().toStdString();
        EXPECT_EQ(run.FilesCopied(), 0);
        EXPECT_EQ(WindowSays(target), target + "\r\n" + LangStr(968));
    }
    EXPECT_EQ(QDir(year).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    for (const QString& folder : {Archive(), year, year + "/05", year + "/06"})
        EXPECT_EQ(Marks(folder), QStringList()) << folder.toStdString();
}

// The backup folder goes during the run (a disk pulled, a share dropped: a lazy unmount, or the
// run's mark gone from it) after the first file: nothing more is written, not into the bare mount
// point on the disk beneath either, and the run is not complete.
TEST_F(BackupMarks, ABackupFolderThatGoesDuringTheRunStopsItNotComplete) {
    struct TmpfsMount : testsupport::ScopedMount {
        explicit TmpfsMount(const QString& at) : ScopedMount("a tmpfs", at) {
            Mount("tmpfs", "tmpfs", 0, "size=4m");
        }
    };
    for (const bool bUnmount : {false, true}) {
        SCOPED_TRACE(bUnmount ? "unmounted" : "mark removed");
        const QString target = env.Root() + (bUnmount ? "/disk-gone" : "/mark-gone");
        std::optional<TmpfsMount> disk;
        if (bUnmount) {
            disk.emplace(target);
            MOUNT_OR_SKIP(*disk);
        }
        db::BackupRun run(Archive(), target);
        run.progress = [&](int64_t nDone, int64_t) {
            if (nDone != 1) return;
            if (bUnmount) {
                ASSERT_EQ(::umount2(PathBytes(target).constData(), MNT_DETACH), 0);
            } else {
                for (const QString& m : Marks(target)) ASSERT_TRUE(QFile::remove(target + "/" + m));
            }
        };
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kFailed);
        EXPECT_LE(run.FilesCopied(), 1);
        EXPECT_GE(run.FilesFailed(), 1);
        // Where the backup folder was there is now the disk beneath (or the folder that lost the
        // mark): nothing was made there after the first file.
        QStringList left = QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeAll(QStringLiteral("Users.100"));
        EXPECT_EQ(left, QStringList());
        EXPECT_EQ(Marks(Archive()), QStringList());
    }
}

}  // namespace
