// An exam's files as deleting and copying find them: a stored stem that would lead out of the
// archive folder names no file, so neither reaches a file beside the folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Viewer/database/ArchiveFiles.h"
#include "tests/support/TestEnv.h"

namespace {

TEST(ArchiveFiles, AStemLeadingOutOfTheArchiveFolderNamesNoFile) {
    testsupport::TestEnv env;
    const QString archive = env.Root() + QStringLiteral("/archive"),
                  dest = env.Root() + QStringLiteral("/stick");
    ASSERT_TRUE(QDir().mkpath(archive + QStringLiteral("/2024/05")));
    ASSERT_TRUE(QDir().mkpath(dest));
    for (const QString& f :
         {env.Root() + QStringLiteral("/victim.trc"), archive + QStringLiteral("/2024/05/1-A.trc")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("trc ");
    }
    for (const char* stem : {"../victim", "2024/../../victim", "2024/05/../../../victim", "/etc/passwd",
                             "2024\\05\\1-A", "2024/05/*", "2024/05/1-?", ""}) {
        EXPECT_FALSE(db::ExamFilePaths(archive, QString::fromLatin1(stem))) << stem;
        EXPECT_EQ(db::CopyExamFiles(archive, {QString::fromLatin1(stem)}, dest), 0) << stem;
    }
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(env.Root() + QStringLiteral("/victim.trc")));
    // The exam's own stem still names its six files inside the folder, and they copy.
    const std::optional<QStringList> own = db::ExamFilePaths(archive, QStringLiteral("2024/05/1-A"));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->size(), 6);
    EXPECT_EQ(own->front(), archive + QStringLiteral("/2024/05/1-A.trc"));
    EXPECT_EQ(db::CopyExamFiles(archive, {QStringLiteral("2024/05/1-A")}, dest), 1);
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/1-A.trc")));
}

}  // namespace
