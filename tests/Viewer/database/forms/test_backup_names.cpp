// The backup meets the archive as a ward has it: names that are no UTF-8 (an old station's code
// page) and names with a backslash are backed up like any other and named readably when they fail;
// the archive reached through another mount is the archive, as a target and inside the walk.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Viewer/database/BackupRun.h"
#include "Viewer/database/forms/frmBackup.h"
#include "common/forms/frmMsgBox.h"
#include "common/funlib/FolderWalk.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"
#include "tests/support/OverlayMount.h"
#include "tests/support/QStringPrint.h"

namespace {

using mdlFunLib::PathBytes;
using mdlFunLib::PathText;

// The bytes of a file, read by its name's bytes; "<missing>" when there is none.
QByteArray Content(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return "<missing>";
    QByteArray out(4096, '\0');
    const ssize_t n = ::read(fd, out.data(), static_cast<size_t>(out.size()));
    ::close(fd);
    out.resize(n < 0 ? 0 : n);
    return out;
}

void Put(const QByteArray& path, const QByteArray& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.left(path.lastIndexOf('/')).toStdString(), ec);
    ASSERT_FALSE(ec) << ec.message();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
}

class BackupNames : public dbformstest::World {
protected:
    void SetUp() override {
        World::SetUp();
        archive = PathBytes(Archive());
        dest = env.Root() + "/Backup";
        for (const QByteArray& f : names) Put(archive + "/" + f, "content of " + f);
    }
    void TearDown() override {
        World::TearDown();
        // Qt's own clean-up cannot name what these tests make.
        for (const QByteArray& top : {archive + "/2023", archive + "/M\xfcnchen", PathBytes(dest)})
            std::filesystem::remove_all(top.toStdString());
    }
    QByteArray archive;
    QString dest;
    const QList<QByteArray> names{
        "2023/11/7-Ren\xe9"
        "e M\xfcller-20231105.trc",
        "2023/11/7-Ren\xe9"
        "e M\xfcller-20231105.mvs",
        "2023/11/8-Eva-20231106.trc", "2024/05/a\\b.trc", "M\xfcnchen/Users.100"};
};

TEST_F(BackupNames, EveryNameIsBackedUpAndAFailureNamesItReadably) {
    db::BackupRun first(Archive(), dest);
    EXPECT_EQ(first.Run(), db::BackupRun::Outcome::kDone) << first.FirstFailure().toStdString();
    // The archive folder's own database and users' files are backed up too.
    EXPECT_EQ(first.FilesCopied(), names.size() + 2);
    for (const QByteArray& f : names)
        EXPECT_EQ(Content(PathBytes(dest) + "/" + f), "content of " + f) << f.toStdString();
    db::BackupRun second(Archive(), dest);
    EXPECT_EQ(second.Run(), db::BackupRun::Outcome::kDone);
    EXPECT_EQ(second.FilesCopied(), 0);

    // A folder standing where the copy goes: the run is not complete, and says which file.
    const QByteArray changed = names.first();
    Put(archive + "/" + changed, "newer content");
    ASSERT_EQ(::unlink((PathBytes(dest) + "/" + changed).constData()), 0);
    ASSERT_EQ(::mkdir((PathBytes(dest) + "/" + changed).constData(), 0700), 0);
    db::BackupRun third(Archive(), dest);
    EXPECT_EQ(third.Run(), db::BackupRun::Outcome::kFailed);
    EXPECT_EQ(third.FilesFailed(), 1);
    const QString readable = QStringLiteral("2023/11/7-Ren\\xE9e M\\xFCller-20231105.trc");
    EXPECT_TRUE(third.FailureText().contains(readable)) << third.FailureText().toStdString();
    EXPECT_TRUE(dbformstest::ErrorLog().contains(readable)) << dbformstest::ErrorLog().toStdString();
}

// The archive setting may name a link to the share, and the backup folder may be one: both are
// followed there, and every file arrives.
TEST_F(BackupNames, AnArchiveOrBackupFolderNamedByALinkIsWalked) {
    ASSERT_TRUE(QDir().mkpath(dest));
    ASSERT_TRUE(QFile::link(Archive(), env.Root() + "/archive-link"));
    ASSERT_TRUE(QFile::link(dest, env.Root() + "/backup-link"));
    db::BackupRun run(env.Root() + "/archive-link", env.Root() + "/backup-link");
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone) << run.FirstFailure().toStdString();
    EXPECT_EQ(run.FilesCopied(), names.size() + 2);
    for (const QByteArray& f : names)
        EXPECT_EQ(Content(PathBytes(dest) + "/" + f), "content of " + f) << f.toStdString();
}

// The window: every file arrives, so the run is complete and the last backup's time is set.
TEST_F(BackupNames, TheWindowCallsARunWithSuchNamesComplete) {
    gAppAttr->sBackupPath = dest;
    frmBackup form;
    form.show();
    form.cmdBackup->click();
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown.back().sPrompt, LangStr(839));
    EXPECT_FALSE(form.lblBackupTime->text().isEmpty());
    EXPECT_EQ(Content(PathBytes(dest) + "/2024/05/a\\b.trc"), "content of 2024/05/a\\b.trc");
}

using testsupport::BindMount;
using BackupMounts = BackupNames;

// The share mounted a second time, or a folder of it: a target there is the archive's own folder, and
// is refused before anything is made.
TEST_F(BackupMounts, ATargetOnAnotherMountOfTheArchiveIsRefusedBeforeAnythingIsMade) {
    const BindMount second(Archive(), env.Root() + "/second");
    MOUNT_OR_SKIP(second);
    const BindMount month(Archive() + "/2024", env.Root() + "/month");
    MOUNT_OR_SKIP(month);
    for (const QString& target : {env.Root() + "/second", env.Root() + "/second/Backup",
                                  env.Root() + "/second/2024/new/deeper", env.Root() + "/month/Backup"}) {
        db::BackupRun run(Archive(), target);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kRefused) << target.toStdString();
        EXPECT_EQ(run.FilesCopied(), 0) << target.toStdString();
        env.msgBox.shown.clear();
        gAppAttr->sBackupPath = target;
        frmBackup form;
        form.show();
        form.cmdBackup->click();
        ASSERT_EQ(env.msgBox.shown.size(), 1U) << target.toStdString();
        EXPECT_EQ(env.msgBox.shown.back().sPrompt, target + "\r\n" + LangStr(968));
    }
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/Backup"));
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/2024/new"));
    EXPECT_FALSE(QFileInfo::exists(Archive() + "/2024/Backup"));
}

// A mount of the archive inside the archive is walked once: the backup ends, with every file once.
TEST_F(BackupMounts, AMountOfTheArchiveInsideItIsNotWalkedAgain) {
    const BindMount loop(Archive(), Archive() + "/loop");
    MOUNT_OR_SKIP(loop);
    db::BackupRun run(Archive(), dest);
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone) << run.FirstFailure().toStdString();
    EXPECT_EQ(run.FilesCopied(), names.size() + 2);
    EXPECT_EQ(run.FilesTotal(), names.size() + 2);
    EXPECT_FALSE(QFileInfo::exists(dest + "/loop/loop"));
    // A target reached through that mount is the archive too.
    db::BackupRun inside(Archive(), Archive() + "/loop/Backup");
    EXPECT_EQ(inside.Run(), db::BackupRun::Outcome::kRefused);
}

}  // namespace
