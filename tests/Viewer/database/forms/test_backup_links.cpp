// The backup folder may be written by other accounts: links planted there where a copy or a folder
// goes are replaced, never written through or entered; folders keep the archive's modes; what a
// killed run left is removed by the next run; a name of the longest length is backed up.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "Viewer/database/BackupRun.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"
#include "tests/support/FileMode.h"
#include "tests/support/PlantedLink.h"
#include "tests/support/QStringPrint.h"

namespace {

using testsupport::FileMode;
using testsupport::LinkKind;
using testsupport::PlantedLink;

class BackupLinks : public dbformstest::World {
protected:
    void SetUp() override {
        World::SetUp();
        dest = env.Root() + "/Backup";
        outside = env.Root() + "/outside";
        ASSERT_TRUE(QDir().mkpath(dest + "/2024/05"));
        ASSERT_TRUE(QDir().mkpath(outside));
        for (const char* f : {"2024/05/Anna-1.trc", "2024/05/Anna-1.mvs", "Users.100", "Signature/Anna.bmp"})
            Touch(Archive() + "/" + QString::fromLatin1(f), QByteArray("content of ") + f);
    }
    [[nodiscard]] static bool IsRealFolder(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    QString dest, outside;
};

TEST_F(BackupLinks, LinksInTheBackupFolderAreReplacedNeverFollowed) {
    std::vector<PlantedLink> links = {
        PlantedLink::Plant(LinkKind::kSymbolic, dest + "/Users.100", outside + "/users"),
        PlantedLink::Plant(LinkKind::kHard, dest + "/2024/05/Anna-1.trc", outside + "/trc"),
        PlantedLink::Plant(LinkKind::kDangling, dest + "/2024/05/Anna-1.mvs", outside + "/mvs"),
    };
    // A folder link where the signature folder's copy goes, to a folder holding a file of that name.
    const QString elsewhere = outside + "/pictures";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    links.push_back(PlantedLink::Plant(LinkKind::kHard, elsewhere + "/Anna.bmp", outside + "/anna"));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(dest + "/Signature").constData()),
              0);
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);

    db::BackupRun run(Archive(), dest);
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone) << run.FirstFailure().toStdString();
    for (const PlantedLink& l : links) EXPECT_EQ(l.Changed(), QString());
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Anna.bmp"});
    EXPECT_EQ(FileMode(elsewhere), 0755);
    QFile there(elsewhere + "/Anna.bmp");
    ASSERT_TRUE(there.open(QIODevice::ReadOnly));
    EXPECT_EQ(there.readAll(), links.back().bytes) << "a file in the link's target was replaced";
    EXPECT_TRUE(IsRealFolder(dest + "/Signature"));
    QFile copy(dest + "/Signature/Anna.bmp");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "content of Signature/Anna.bmp");
}

// Only its owner may list the signature folder (account names); so too its copy.
TEST_F(BackupLinks, FoldersKeepTheArchivesModes) {
    ASSERT_EQ(::chmod(QFile::encodeName(Archive() + "/Signature").constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Archive() + "/2024").constData(), 0750), 0);
    ASSERT_TRUE(QDir().mkpath(dest + "/Signature"));
    ASSERT_EQ(::chmod(QFile::encodeName(dest + "/Signature").constData(), 0755), 0);  // an older run's
    db::BackupRun run(Archive(), dest);
    ASSERT_EQ(run.Run(), db::BackupRun::Outcome::kDone);
    EXPECT_EQ(FileMode(dest + "/Signature"), 0700);
    EXPECT_EQ(FileMode(dest + "/2024"), 0750);
    EXPECT_EQ(FileMode(dest + "/2024/05"), FileMode(Archive() + "/2024/05"));
}

// The backup's top folder is never more open than the archive folder: a new one takes its mode, an
// older one more open than it is narrowed, and one closer than it stays so.
TEST_F(BackupLinks, TheTopFolderIsNeverMoreOpenThanTheArchive) {
    ASSERT_EQ(::chmod(QFile::encodeName(Archive()).constData(), 0700), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dest).constData(), 0755), 0);  // an older run's
    const QString fresh = env.Root() + "/fresh", closer = env.Root() + "/closer";
    ASSERT_TRUE(QDir().mkpath(closer));
    ASSERT_EQ(::chmod(QFile::encodeName(closer).constData(), 0700), 0);
    for (const QString& target : {dest, fresh, closer}) {
        db::BackupRun run(Archive(), target);
        EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone) << target.toStdString();
        EXPECT_EQ(FileMode(target), 0700) << target.toStdString();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Archive()).constData(), 0750), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(closer).constData(), 0700), 0);
    db::BackupRun again(Archive(), closer);
    EXPECT_EQ(again.Run(), db::BackupRun::Outcome::kDone);
    EXPECT_EQ(FileMode(closer), 0700);
}

// A killed run leaves its temporary files; the next run removes them (only them), and a file whose
// name has the longest length allowed is backed up, so the run ends done.
TEST_F(BackupLinks, AKilledRunsLeftoversGoAndALongNameIsBackedUp) {
    const QStringList leftovers = {dest + "/.calvora-Ki11ed.part", dest + "/2024/05/.calvora-0therK.part"};
    for (const QString& f : leftovers) Touch(f, "half a copy");
    Touch(dest + "/.notes.txt.Ki11ed", "the user's own");
    const QString longName = QString(251, u'L') + ".trc";
    Touch(Archive() + "/2024/05/" + longName, "long");
    db::BackupRun run(Archive(), dest);
    EXPECT_EQ(run.Run(), db::BackupRun::Outcome::kDone) << run.FirstFailure().toStdString();
    for (const QString& f : leftovers) EXPECT_EQ(FileMode(f), -1) << f.toStdString();
    EXPECT_TRUE(QFile::exists(dest + "/.notes.txt.Ki11ed"));
    EXPECT_TRUE(QFile::exists(dest + "/2024/05/" + longName));
}

}  // namespace
