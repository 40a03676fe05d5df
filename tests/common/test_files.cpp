// Checking, deleting and copying files, folders and path texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/platform/Paths.h"
#include "tests/common/AppTestEnv.h"
#include "tests/support/FakeClock.h"

using namespace mdlFunLib;

namespace {

// Checks the helpers that test, delete, copy and count files, make folders and take path texts
// apart. The fixture's tests work on real files in the environment's data folder, then compare
// what is left on disk with the boxes recorded, the debug events and the error log. A helper may
// succeed quietly, fail with a log entry only, or also show a box, so several tests check these
// outcomes together. The path tests at the end mostly work on text alone, and those that change a
// global setting set it back.
class FilesTest : public ::testing::Test {
protected:
    QString Make(const QString& rel, const QByteArray& content = "data") const {
        const QString p = Dir() + "/" + rel;
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return p;
    }
    [[nodiscard]] QString Dir() const { return t.env.DataDir(); }
    [[nodiscard]] QByteArray ErrorLog() const {
        QFile f(ErrorLogFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The marker text keeps a file that can't be opened apart from an empty one.
    [[nodiscard]] static QByteArray Content(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    apptest::AppTestEnv t;
    testsupport::FakeClock clock;
};

TEST_F(FilesTest, CheckFileGivesItsCodeAndShowsTheMessageOnlyWhenAsked) {
    const QString full = Make("full.trc");
    const QString empty = Make("empty.trc", "");
    const QString hidden = Make(".hidden.trc");
    // A name of blanks counts as no name, and a folder or a hidden file counts as not found. The
    // blank before and the null character after the empty file's name are cut off first, as the
    // path in the expected message shows.
    const struct {
        QString name;
        int32_t code;
        QString msg;
    } cases[] = {
        {"   ", kFileNoName, LangStr(20)},
        {Dir(), kFileNotFound, Dir() + "\r\n" + LangStr(21)},
        {Dir() + "/none.trc", kFileNotFound, Dir() + "/none.trc\r\n" + LangStr(21)},
        {hidden, kFileNotFound, hidden + "\r\n" + LangStr(21)},
        {" " + empty + QString(QChar(0)), kFileEmpty, empty + "\r\n" + LangStr(22)},
        {full, kFileOK, QString()},
    };
    // Each name is checked twice, so the code must be the same with and without the message.
    for (const auto& c : cases) {
        t.env.msgBox.shown.clear();
        EXPECT_EQ(CheckFile(c.name, false), c.code) << c.name.toStdString();
        EXPECT_TRUE(t.env.msgBox.shown.empty());
        EXPECT_EQ(CheckFile(c.name, true), c.code);
        if (c.code == kFileOK) {
            EXPECT_TRUE(t.env.msgBox.shown.empty());
        } else {
            ASSERT_EQ(t.env.msgBox.shown.size(), 1u);
            EXPECT_EQ(t.env.msgBox.shown[0].sPrompt, c.msg);
            EXPECT_EQ(t.env.msgBox.shown[0].nStyle, 16);
            EXPECT_EQ(t.env.msgBox.shown[0].sTitle, "");
        }
    }
}

TEST_F(FilesTest, DelFileExDeletesEveryFileOfAStemAndNothingElse) {
    t.env.app.debug = 1;
    // The pattern bed1.* also takes the bare name bed1, which has no dot. Names that merely begin
    // with bed1 stay, and so does BED1.trc, because case matters.
    for (const char* n : {"bed1.trc", "bed1.mvs", "bed1", "bed1.rpt1", "bed12.trc", "BED1.trc", "bed1x.nbp"})
        Make(n);
    // A folder whose name fits the pattern must survive, since only files are deleted.
    QDir().mkpath(Dir() + "/bed1.dir");
    EXPECT_TRUE(DelFileEx(Dir() + "/bed1.*", true));
    QStringList left = QDir(Dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, QStringList({"BED1.trc", "bed1.dir", "bed12.trc", "bed1x.nbp"}));
    ASSERT_EQ(t.env.app.events.size(), 1u);
    EXPECT_EQ(t.env.app.events[0].sMessage, "Delete: " + Dir() + "/bed1.*");

    t.env.app.events.clear();
    // Deleting nothing counts as success, for a pattern without a match as for an empty name, and
    // leaves neither an event nor a log entry.
    EXPECT_TRUE(DelFileEx(Dir() + "/nothing.*", true));
    EXPECT_TRUE(DelFileEx("", false));
    EXPECT_TRUE(t.env.app.events.empty());
    EXPECT_TRUE(ErrorLog().isEmpty());
    // The question mark stands for one character, so this takes bed12.trc, which the earlier
    // pattern had left.
    EXPECT_TRUE(DelFileEx(Dir() + "/bed1?.trc", true));
    EXPECT_FALSE(QFile::exists(Dir() + "/bed12.trc"));
    Make("[x].trc");
    EXPECT_TRUE(DelFileEx(Dir() + "/[x].*", true));  // brackets are plain characters
    EXPECT_FALSE(QFile::exists(Dir() + "/[x].trc"));
}

TEST_F(FilesTest, CopyFileExCopiesAPatternIntoAFolderItMakes) {
    Make("src/a.trc", "A");
    Make("src/a.mvs", "M");
    Make("src/b.trc", "B");
    const QString dst = Dir() + "/out/deeper";
    // The target doesn't exist yet, and both of its levels are made before the two files that fit
    // are copied.
    EXPECT_TRUE(CopyFileEx(Dir() + "/src/a.*", dst, false, true, true));
    EXPECT_EQ(QDir(dst).entryList(QDir::Files, QDir::Name), QStringList({"a.mvs", "a.trc"}));
    EXPECT_TRUE(CopyFileEx(Dir() + "/src/b.trc", dst, false, false, true));  // into an existing folder
    EXPECT_EQ(Content(dst + "/b.trc"), "B");
    // The flags are those of the call before, but nothing stands at this target, so its last part
    // becomes the file's name and only the folder above it is made.
    EXPECT_TRUE(CopyFileEx(Dir() + "/src/b.trc", Dir() + "/new/named.trc", false, false, true));
    EXPECT_EQ(Content(Dir() + "/new/named.trc"), "B");
    EXPECT_TRUE(t.env.msgBox.shown.empty());
}

TEST_F(FilesTest, CopyFileExReportsFailureWhenAReplacementIsDeclined) {
    Make("src/a.trc", "new A");
    Make("src/b.trc", "new B");
    Make("dst/a.trc", "old A");
    t.env.msgBox.answer = 7;  // No
    // A No skips that one file and the rest are still copied, yet the whole call reports failure
    // because not everything arrived.
    EXPECT_FALSE(CopyFileEx(Dir() + "/src/*.*", Dir() + "/dst", false, false, false));
    EXPECT_EQ(Content(Dir() + "/dst/a.trc"), "old A");
    EXPECT_EQ(Content(Dir() + "/dst/b.trc"), "new B");
    ASSERT_EQ(t.env.msgBox.shown.size(), 1u);  // the question only: declining is not shown as an error
    EXPECT_EQ(t.env.msgBox.shown[0].sPrompt, Dir() + "/dst/a.trc\r\n" + LangStr(900));
    EXPECT_EQ(t.env.msgBox.shown[0].nStyle, 36);
    // The declined copy is written to the log although no error box appears.
    EXPECT_TRUE(ErrorLog().contains((Dir() + "/src/*.* Copy to " + Dir() + "/dst Fail!").toUtf8()));

    t.env.msgBox.answer = 6;  // Yes
    EXPECT_TRUE(CopyFileEx(Dir() + "/src/a.trc", Dir() + "/dst", false, false, false));
    EXPECT_EQ(Content(Dir() + "/dst/a.trc"), "new A");
    Make("src/a.trc", "newer A");
    t.env.msgBox.shown.clear();
    // With both flags set the existing file is replaced without a question.
    EXPECT_TRUE(CopyFileEx(Dir() + "/src/a.trc", Dir() + "/dst", true, true, false));
    EXPECT_EQ(Content(Dir() + "/dst/a.trc"), "newer A");
    EXPECT_TRUE(t.env.msgBox.shown.empty());
}

TEST_F(FilesTest, CopyFailuresAreLoggedWithTheirFixedTextAndNeverEmptyTheSource) {
    const QString src = Make("one.trc", "keep me");
    EXPECT_FALSE(CopyFileEx(Dir() + "/none.*", Dir() + "/x", true, true, true));
    EXPECT_FALSE(CopyFile(Dir() + "/none.trc", Dir() + "/x.trc", true));
    // Source and target are the same file here. Opening it for writing would empty it before a
    // byte was read, so the copy has to be refused.
    EXPECT_FALSE(CopyFile(src, src, true));
    // The same clash by way of a folder: the target is the folder the file already lies in, so the
    // full target path is the source itself.
    EXPECT_FALSE(CopyFileEx(src, Dir(), true, true, true));  // onto itself
    EXPECT_EQ(Content(src), "keep me");
    const QByteArray log = ErrorLog();
    EXPECT_TRUE(log.contains("Source : mdlFunLib.CopyFile\r\n"));
    EXPECT_TRUE(log.contains((Dir() + "/none.trc Copy to " + Dir() + "/x.trc Fail!").toUtf8()));
    EXPECT_TRUE(log.contains("Source : mdlFunLib.CopyFileEx\r\n"));
    EXPECT_TRUE(t.env.msgBox.shown.empty());  // bLogOnly
    // The last argument decides about the box: the same failure was only logged above and is now
    // shown as well.
    EXPECT_FALSE(CopyFile(Dir() + "/none.trc", Dir() + "/x.trc", false));
    EXPECT_EQ(t.env.msgBox.shown.size(), 1u);

    const QString other = Make("other.trc", "old");
    // CopyFile replaces an existing target, unlike CopyFileEx, which may ask first.
    EXPECT_TRUE(CopyFile(src, other, true));
    EXPECT_EQ(Content(other), "keep me");
}

TEST_F(FilesTest, MakeDirExMakesTheWholeChain) {
    // The slash at the end must not count as another, nameless level.
    EXPECT_TRUE(MakeDirEx(Dir() + "/a/b/c/"));
    EXPECT_TRUE(QFileInfo(Dir() + "/a/b/c").isDir());
    // A folder that already exists is a success, and so is the root; an empty name is a failure.
    EXPECT_TRUE(MakeDirEx(Dir() + "/a/b"));
    EXPECT_TRUE(MakeDirEx("/"));
    EXPECT_FALSE(MakeDirEx(""));
    const QString file = Make("plain");
    // A plain file in the way fails both as a parent and as the folder itself.
    EXPECT_FALSE(MakeDirEx(file + "/sub"));
    EXPECT_FALSE(MakeDirEx(file));
}

TEST_F(FilesTest, FolderWritableMakesTheFolderAndLeavesNoTestFile) {
    const QString dir = Dir() + "/backup/2024";
    EXPECT_TRUE(FolderWritable(dir));
    EXPECT_TRUE(QFileInfo(dir).isDir());
    // Hidden files are listed too, so a test file left under a dotted name would also be noticed.
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(FolderWritable(Make("afile") + "/sub"));
}

// A link planted in the checked folder under the name the test file takes (the old fixed name, or
// the one with this program's number) points at a file of 23 bytes: the file keeps them.
TEST_F(FilesTest, FolderWritableNeverOpensWhatStandsUnderItsName) {
    const QString target = Make("outside/kept.txt", "twenty-three bytes here");
    const QString dir = Dir() + "/checked";
    ASSERT_TRUE(QDir().mkpath(dir));
    // The name is built from the same second the clock is set to below, giving
    // test-20240602-100000. If the two differed, the links would not stand in the way and the test
    // would prove nothing.
    const QString stamp = "test-" + QDateTime(QDate(2024, 6, 2), QTime(10, 0, 0)).toString("yyyyMMdd-HHmmss");
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (const QString& name : {stamp, stamp + "-" + pid}) ASSERT_TRUE(QFile::link(target, dir + "/" + name));
    clock.SetNow(QDateTime(QDate(2024, 6, 2), QTime(10, 0, 0)));
    clock.SetStep(0);
    EXPECT_TRUE(FolderWritable(dir));
    // Writing through either link would have changed this file, so its unchanged bytes show that
    // neither was followed.
    EXPECT_EQ(Content(target), "twenty-three bytes here");
    // The links stay as they were; no test file is left.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
              QStringList({stamp, stamp + "-" + pid}));
}

// Copy-to into a folder where a link stands under the file's name, pointing outside: the entry
// itself is replaced after the Yes, and the file outside keeps its bytes. Copies keep the
// source's permission bits.
TEST_F(FilesTest, ACopyReplacesALinkAtItsPlaceAndKeepsTheSourcesMode) {
    const QString src = Make("src/a.trc", "trace bytes");
    // Read and write for the owner alone is narrower than what new files usually get, so a copy
    // made with default permissions would show up.
    ASSERT_TRUE(QFile::setPermissions(src, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString outside = Make("outside/victim.txt", "not yours");
    ASSERT_TRUE(QDir().mkpath(Dir() + "/dst"));
    ASSERT_TRUE(QFile::link(outside, Dir() + "/dst/a.trc"));
    t.env.msgBox.answer = 6;  // Yes
    EXPECT_TRUE(CopyFileEx(Dir() + "/src/a.*", Dir() + "/dst", false, false, false));
    // Had the copy written through the link, the new bytes would be here instead of in the folder.
    EXPECT_EQ(Content(outside), "not yours");
    const QFileInfo copied(Dir() + "/dst/a.trc");
    EXPECT_FALSE(copied.isSymLink());
    EXPECT_EQ(Content(copied.filePath()), "trace bytes");
    // Qt reports the rights of the current user beside those of the owner, so the two owner bits
    // appear here as four flags.
    EXPECT_EQ(copied.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                        QFileDevice::WriteUser);
    EXPECT_EQ(QDir(Dir() + "/dst").entryList(QDir::Files | QDir::Hidden), QStringList({"a.trc"}))
        << "no temporary copy is left";
}

TEST_F(FilesTest, CountFilesCountsEverySubfolder) {
    Make("c/1");
    Make("c/.hidden");
    Make("c/x/2");
    Make("c/x/y/3");
    QDir().mkpath(Dir() + "/c/empty");
    // The four are 1, .hidden, 2 and 3: hidden files count, the folders x, y and empty do not.
    EXPECT_EQ(CountFiles(Dir() + "/c"), 4);
    EXPECT_EQ(CountFiles(Dir() + "/c/empty"), 0);
}

TEST(PathTexts, TheProgramFolderIsAlwaysAbsolute) {
    const QString here = QDir::currentPath();
    platform::SetProgramFolder(QStringLiteral("rel/bin"));
    EXPECT_EQ(platform::ProgramFolder(), here + QStringLiteral("/rel/bin"));
    // An empty folder text hands the choice to the environment variable, whose relative path is
    // made absolute and tidied: ./rel/../bin becomes bin under the current folder.
    platform::SetProgramFolder(QString());
    const QByteArray old = qgetenv("CALVORA_PROGRAM_DIR");
    qputenv("CALVORA_PROGRAM_DIR", "./rel/../bin");
    EXPECT_EQ(platform::ProgramFolder(), here + QStringLiteral("/bin"));
    qputenv("CALVORA_PROGRAM_DIR", old);
}

TEST(PathTexts, GetParentPath) {
    // A file directly under the root gives an empty text and not "/", and a name ending in a slash
    // loses only that slash.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/dir/file.trc", "/data/dir"},
        {"C:\\dir\\file.trc", "C:\\dir"},
        {"file.trc", ""},
        {"", ""},
        {"/file", ""},
        {"dir/", "dir"},
        // On the system's own paths a backslash is a character.
        {"/data/dir/a\\b.trc", "/data/dir"},
        {"/data/we\\ird/file.trc", "/data/we\\ird"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(GetParentPath(in), out) << in;
}

TEST(PathTexts, SplitMultiSelect) {
    apptest::AppTestEnv t;
    QStringList files;
    const QChar nul(0);
    // A choice of several files comes as the folder and then the bare names, parted by null
    // characters. A single file comes as one full path without any.
    EXPECT_EQ(SplitMultiSelect(QString("/dir") + nul + "a.trc" + nul + "b.trc", files), 2);
    EXPECT_EQ(files, QStringList({"/dir/a.trc", "/dir/b.trc"}));
    EXPECT_EQ(SplitMultiSelect("/dir/one.trc", files), 1);
    EXPECT_EQ(files, QStringList({"/dir/one.trc"}));
    // A folder that already ends in a slash must not get a second one.
    EXPECT_EQ(SplitMultiSelect(QString("/dir/") + nul + "a" + nul + "b", files), 2);
    EXPECT_EQ(files[0], "/dir/a");
    // Ten names are more than the limit, so the list stops at conMaxWinCount and its last entry is
    // the name numbered one less.
    QString ten = "/d";
    for (int i = 0; i < 10; ++i) ten += nul + QString("f%1").arg(i);
    EXPECT_EQ(SplitMultiSelect(ten, files), conMaxWinCount);
    EXPECT_EQ(files.last(), QString("/d/f%1").arg(conMaxWinCount - 1));
}

TEST(PathTexts, SizeToStr) {
    // A default QLocale holds the current default, which is kept here and put back at the end
    // because the setting is global.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The unit is chosen from the byte count before rounding: 1048575 is one byte short of a
    // megabyte, so it stays in K and rounds up to 1024.00K. Counts below 1024 have no decimals.
    const std::pair<double, const char*> cases[] = {{0, "0"},
                                                    {1023, "1023"},
                                                    {1024, "1.00K"},
                                                    {1536, "1.50K"},
                                                    {1048575, "1024.00K"},
                                                    {1048576, "1.00M"},
                                                    {1073741823, "1024.00M"},
                                                    {1073741824, "1.00G"},
                                                    {5.5 * 1073741824.0, "5.50G"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeToStr(bytes), text) << bytes;
    QLocale::setDefault(old);
}

}  // namespace
