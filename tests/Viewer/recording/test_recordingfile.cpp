// The rewrite rule every recording file follows: a temporary file beside it, flushed, renamed over
// the old file; and the load that falls back to the newest readable copy of a damaged file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Viewer/recording/RecordingFile.h"
#include "common/mdlFunLib.h"
#include "tests/Viewer/recording/FileTestHelpers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QStringPrint.h"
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

TEST_F(RecordingFile, ShorterContentLeavesNoOldBytesAndNoOtherFile) {
    const QString f = Path("dev1.mvs");
    EXPECT_TRUE(recording::RewriteFile(f, QByteArray(80, 'a'), "clsX.SaveToFile"));  // created
    EXPECT_TRUE(recording::RewriteFile(f, QByteArray(32, 'b'), "clsX.SaveToFile"));
    EXPECT_EQ(recordingtest::Content(f), QByteArray(32, 'b'));
    EXPECT_TRUE(recording::RewriteFile(f, "c", "clsX.SaveToFile"));
    EXPECT_EQ(recordingtest::Content(f), "c");
    EXPECT_EQ(QDir(env.DataDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"dev1.mvs"});
    EXPECT_EQ(recordingtest::ErrorLogText(), "");
    // The temporary file ends in no recording file's extension.
    EXPECT_FALSE(recording::TempName(Path("a.trc")).endsWith(QStringLiteral("trc"), Qt::CaseInsensitive));
}

// A full disk: the old file stays whole and no partial temporary file takes its room.
TEST_F(RecordingFile, FailedWriteKeepsTheOldFileWholeAndLogs) {
    const QString f = Path("dev2.nbp");
    ASSERT_TRUE(recordingtest::WriteBytes(f, QByteArray(1000, 'o')));
    bool ok = true;
    {
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        ok = recording::RewriteFile(f, QByteArray(10000, 'n'), "clsNIBPList.SaveToFile");
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(recordingtest::Content(f), QByteArray(1000, 'o'));
    EXPECT_EQ(QDir(env.DataDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"dev2.nbp"});
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Source : clsNIBPList.SaveToFile"));
    EXPECT_TRUE(recordingtest::ErrorLogText().contains(f + " : write fail!"));
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Description : " +
                                                       QString::fromLocal8Bit(std::strerror(EFBIG))));
}

TEST_F(RecordingFile, CopyIsWholeOrAbsent) {
    const QString src = Path("dev4.rpt1"), dst = Path("arch/1-Anna.rpt1");
    ASSERT_TRUE(recordingtest::WriteBytes(src, QByteArray(9000, 'r')));
    ASSERT_TRUE(QDir().mkpath(Path("arch")));
    {
        testsupport::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(recording::CopyRecordingFile(src, dst, "clsDevice.SaveArchive"));
    }
    EXPECT_TRUE(QDir(Path("arch")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(recordingtest::ErrorLogText().contains(src + " Copy to " + dst + " Fail!"));
    // The disk cut the copy short: the log gives the system's reason, as for the live save.
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Description : " +
                                                       QString::fromLocal8Bit(std::strerror(EFBIG))))
        << recordingtest::ErrorLogText().toStdString();
    EXPECT_TRUE(recording::CopyRecordingFile(src, dst, "clsDevice.SaveArchive"));
    EXPECT_EQ(recordingtest::Content(dst), QByteArray(9000, 'r'));
    EXPECT_FALSE(recording::CopyRecordingFile(Path("none.ptg"), dst + "x", "clsDevice.SaveArchive"));
}

// A file an older program cut to zero (or a save cut short) is read from the newest copy that
// loads; a file that loads is read itself, whatever copies lie beside it.
TEST_F(RecordingFile, LoadFallsBackToTheNewestReadableCopy) {
    const QString f = Path("dev5.trc");
    const auto at = [](int h, int m, int s) { return QDateTime(QDate(2024, 3, 5), QTime(h, m, s)); };
    const auto put = [&](const QString& name, const QByteArray& bytes, const QDateTime& t) {
        ASSERT_TRUE(recordingtest::WriteBytes(name, bytes));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(t, QFileDevice::FileModificationTime));
    };
    put(f + ".09-00-00", "old", at(9, 0, 0));
    put(f + ".10-00-00", "good", at(10, 0, 0));
    put(recording::TempName(f), "bad-newest", at(11, 0, 0));
    put(f + ".1x-00-00", "not a copy", at(12, 0, 0));
    EXPECT_EQ(recording::SpareCopies(f),
              (QStringList{recording::TempName(f), f + ".10-00-00", f + ".09-00-00"}));
    QByteArray loaded;
    const auto load = [&](const QString& p) {
        loaded = recordingtest::Content(p);
        return !loaded.startsWith("bad");
    };
    const struct {
        QByteArray file;  // null: the file is missing; empty: cut to zero
        QByteArray expected;
        bool fellBack;
    } cases[] = {
        {"", "good", true}, {QByteArray(), "good", true}, {"bad", "good", true}, {"fine", "fine", false}};
    for (const auto& c : cases) {
        QFile::remove(f);
        if (!c.file.isNull()) {
            ASSERT_TRUE(recordingtest::WriteBytes(f, c.file));
        }
        QFile::remove(mdlFunLib::ErrorLogFile());
        const QString from = recording::LoadNewestReadable(f, load, "clsTrc.LoadFile");
        EXPECT_EQ(from, c.fellBack ? f + ".10-00-00" : f) << c.file.constData();
        EXPECT_EQ(loaded, c.expected);
        EXPECT_EQ(recordingtest::ErrorLogText().contains("the recording was read from " + f + ".10-00-00"),
                  c.fellBack);
    }
    recording::DeleteSpareCopies(f);
    EXPECT_TRUE(recording::SpareCopies(f).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(f + ".1x-00-00"));
    EXPECT_EQ(recording::LoadNewestReadable(Path("none.trc"), load, "clsTrc.LoadFile"), QString());
}

// A bed's open lists its folder once for all its files: the stem's listing gives each file the
// same spare copies the file's own listing gives, names that are no UTF-8 included, and a file the
// listing does not cover (another stem, another folder) is listed for itself.
TEST_F(RecordingFile, OneListingOfTheStemServesEveryFileOfIt) {
    const QString stem = Path("dev7");
    const QByteArray odd = QFile::encodeName(Path("dev7")) + ".nbp.\xff-not-utf8";
    for (const QString& n :
         {stem + ".trc", stem + ".trc.saving", stem + ".trc.10-00-00", stem + ".mvs", stem + ".mvs.09-30-00",
          stem + ".nbp", stem + ".nbp.saving", Path("dev70.trc.saving"), Path("other.trc.10-00-00")})
        ASSERT_TRUE(recordingtest::WriteBytes(n, "x"));
    // The name as bytes, which no text holds: removed by the test itself, not by the folder's owner.
    struct ByteName {
        QByteArray name;
        ~ByteName() { ::unlink(name.constData()); }
    } const oddFile{odd};
    const int fd = ::creat(odd.constData(), 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const recording::FolderNames names(stem);
    for (const char* ext : {".trc", ".mvs", ".nbp", ".ptg"}) {
        const QString file = stem + QLatin1String(ext);
        EXPECT_TRUE(names.Covers(file));
        EXPECT_EQ(recording::SpareCopies(file, &names), recording::SpareCopies(file)) << ext;
    }
    EXPECT_EQ(recording::SpareCopies(stem + ".trc", &names).size(), 2);
    EXPECT_TRUE(std::any_of(names.Names().begin(), names.Names().end(),
                            [](const QByteArray& b) { return b.endsWith("\xff-not-utf8"); }));
    // Every name of another stem that begins with this one's is in the listing too.
    EXPECT_TRUE(names.Covers(Path("dev70.trc")));
    for (const QString& other : {Path("dev70.trc"), Path("other.trc"), env.ProgramDir() + "/dev7.trc"}) {
        if (other != Path("dev70.trc")) EXPECT_FALSE(names.Covers(other)) << other.toStdString();
        EXPECT_EQ(recording::SpareCopies(other, &names), recording::SpareCopies(other))
            << other.toStdString();
    }
    EXPECT_EQ(recording::SpareCopies(Path("dev70.trc"), &names), QStringList{Path("dev70.trc.saving")});
}

// A save killed after its temporary file was complete leaves that file newer than the file: the
// newest copy that reads is taken, whichever file it is; the file itself wins a tie and whenever
// the newer copy does not read.
TEST_F(RecordingFile, LoadTakesTheNewestCompleteCopy) {
    const QString f = Path("dev6.trc"), temp = recording::TempName(f);
    const auto put = [&](const QString& name, const QByteArray& bytes, const QDateTime& t) {
        ASSERT_TRUE(recordingtest::WriteBytes(name, bytes));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(t, QFileDevice::FileModificationTime));
    };
    QByteArray loaded;
    const auto load = [&](const QString& p) {
        loaded = recordingtest::Content(p);
        return !loaded.startsWith("bad");
    };
    const QDateTime t0(QDate(2024, 3, 5), QTime(10, 0, 0));
    const struct {
        QByteArray temp;
        int nTempAfterS;  // the temporary file's time after the file's
        QByteArray expected;
    } cases[] = {{"newer", 60, "newer"},
                 // The clock gave the killed save's file the time of the save before it.
                 {"same", 0, "same"},
                 {"older", -60, "file"},
                 {"bad", 60, "file"}};
    for (const auto& c : cases) {
        put(f, "file", t0);
        put(temp, c.temp, t0.addSecs(c.nTempAfterS));
        QFile::remove(mdlFunLib::ErrorLogFile());
        const QString from = recording::LoadNewestReadable(f, load, "clsTrc.LoadFile");
        EXPECT_EQ(loaded, c.expected) << c.temp.constData();
        EXPECT_EQ(from, c.expected == "file" ? f : temp);
        EXPECT_EQ(recordingtest::ErrorLogText().contains("the recording was read from " + temp),
                  from == temp);
    }
}

// Whatever stands under the temporary name is replaced as an entry: a save never writes into
// the file a planted link (symbolic or hard) points at, nor creates one a dangling link names.
TEST_F(RecordingFile, ASaveNeverWritesThroughWhatStandsUnderTheTemporaryName) {
    const QString outside = env.Root() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    struct Case {
        const char* name;
        bool hard;
        bool targetExists;
    };
    for (const Case c :
         {Case{"symbolic", false, true}, Case{"hard", true, true}, Case{"dangling", false, false}}) {
        SCOPED_TRACE(c.name);
        const QString f = Path(QStringLiteral("dev%1.trc").arg(c.name));
        const QString victim = outside + "/" + c.name;
        if (c.targetExists) {
            ASSERT_TRUE(recordingtest::WriteBytes(victim, "not yours"));
        }
        const QByteArray temp = QFile::encodeName(recording::TempName(f));
        ASSERT_EQ(c.hard ? ::link(QFile::encodeName(victim).constData(), temp.constData())
                         : ::symlink(QFile::encodeName(victim).constData(), temp.constData()),
                  0)
            << std::strerror(errno);
        EXPECT_TRUE(recording::RewriteFile(f, "the recording", "clsTrc.SaveToFile"));
        EXPECT_EQ(recordingtest::Content(f), "the recording");
        EXPECT_FALSE(QFileInfo(f).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(recording::TempName(f)));
        const auto victimUntouched = [&] {
            if (c.targetExists) {
                EXPECT_EQ(recordingtest::Content(victim), "not yours");
            } else {
                EXPECT_FALSE(QFileInfo::exists(victim));
            }
        };
        victimUntouched();
        // A copy writes through the same temporary name.
        const QString copy = Path(QStringLiteral("copy-%1.trc").arg(c.name));
        ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(),
                            QFile::encodeName(recording::TempName(copy)).constData()),
                  0);
        EXPECT_TRUE(recording::CopyRecordingFile(f, copy, "frmArchive.CopyTo"));
        EXPECT_EQ(recordingtest::Content(copy), "the recording");
        victimUntouched();
    }
    EXPECT_EQ(recordingtest::ErrorLogText(), "");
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
