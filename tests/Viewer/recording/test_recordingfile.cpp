// The rewrite rule every recording file follows: backup copy, cut, write, backup removed only
// after a good write.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "Viewer/recording/RecordingFile.h"
#include "common/mdlFunLib.h"
#include "tests/Viewer/recording/FileTestHelpers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace {

class RecordingFile : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 3, 59))};
    QString Path(const QString& name) const { return env.DataDir() + "/" + name; }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(env.DataDir())); }
};

TEST_F(RecordingFile, BackupIsNamedByTheTimeOfTheSave) {
    EXPECT_EQ(recording::BackupName("/d/dev255.mvs"), "/d/dev255.mvs.14-03-59");
    clock.SetNow(QDateTime(QDate(2024, 3, 5), QTime(7, 5, 9)));
    EXPECT_EQ(recording::BackupName("a.trc"), "a.trc.07-05-09");
}

TEST_F(RecordingFile, ShorterContentLeavesNoOldBytesAndNoBackup) {
    const QString f = Path("dev1.mvs");
    EXPECT_TRUE(recording::RewriteFile(f, QByteArray(80, 'a'), "clsX.SaveToFile"));  // created
    EXPECT_TRUE(recording::RewriteFile(f, QByteArray(32, 'b'), "clsX.SaveToFile"));
    EXPECT_EQ(recordingtest::Content(f), QByteArray(32, 'b'));
    // A second save in the same second replaces the backup of the first and removes it too.
    ASSERT_TRUE(recordingtest::WriteBytes(recording::BackupName(f), "stale"));
    EXPECT_TRUE(recording::RewriteFile(f, "c", "clsX.SaveToFile"));
    EXPECT_EQ(recordingtest::Content(f), "c");
    EXPECT_FALSE(QFileInfo::exists(recording::BackupName(f)));
    EXPECT_EQ(QDir(env.DataDir()).entryList(QDir::Files), QStringList{"dev1.mvs"});
    EXPECT_EQ(recordingtest::ErrorLogText(), "");
}

TEST_F(RecordingFile, FailedWriteKeepsTheBackupAndLogs) {
    const QString f = Path("dev2.nbp");
    ASSERT_TRUE(recordingtest::WriteBytes(f, QByteArray(1000, 'o')));
    // A file-size limit makes the write itself fail after the copy and the cut, as a full disk would.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = recording::RewriteFile(f, QByteArray(10000, 'n'), "clsNIBPList.SaveToFile");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(recordingtest::Content(recording::BackupName(f)), QByteArray(1000, 'o'));
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Source : clsNIBPList.SaveToFile"));
    EXPECT_TRUE(recordingtest::ErrorLogText().contains(f + " : write fail!"));
}

TEST_F(RecordingFile, UnwritablePathFailsWithoutTouchingAnything) {
    const QString dir = Path("folder.trc");
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_FALSE(recording::RewriteFile(dir, "x", "clsTrc.SaveToFile"));
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_TRUE(recordingtest::ErrorLogText().contains(dir + " : write fail!"));
    EXPECT_FALSE(recording::RewriteFile(Path("no/such/folder/f.trc"), "x", "clsTrc.SaveToFile"));
}

TEST_F(RecordingFile, EmptyStoreDeletesItsFile) {
    const QString f = Path("dev3.mvs");
    ASSERT_TRUE(recordingtest::WriteBytes(f, "data"));
    EXPECT_TRUE(recording::DeleteRecordingFile(f, "clsMVSTrend.SaveToFile"));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_TRUE(recording::DeleteRecordingFile(f, "clsMVSTrend.SaveToFile"));  // nothing to delete
    const QString dir = Path("dir.mvs");
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(
        recording::DeleteRecordingFile(dir, "clsMVSTrend.SaveToFile"));  // a folder is no file of ours
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(recordingtest::ErrorLogText(), "");
}

}  // namespace
