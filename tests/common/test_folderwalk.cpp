// Names as bytes: every byte of a name survives the trip through a path text and back, a person reads
// the bytes that are no text as "\xHH", a listing meets every entry whatever its name, and a folder is
// known by what it is, whichever path reached it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>

#include "common/funlib/FolderWalk.h"
#include "common/funlib/WholeFile.h"
#include "tests/common/AppTestEnv.h"
#include "tests/support/QStringPrint.h"

using namespace mdlFunLib;

namespace {

TEST(NameBytes, EveryNameComesBackByteForByteAndReadsPlainly) {
    struct Case {
        QByteArray bytes;
        const char* readable;
    };
    const Case cases[] = {
        {"2024/05/Anna-1.trc", "2024/05/Anna-1.trc"},
        {"7-Ren\xe9"
         "e M\xfcller-20231105.trc",
         "7-Ren\\xE9e M\\xFCller-20231105.trc"},
        {"Ren\xc3\xa9"
         "e",
         "Ren\xc3\xa9"
         "e"},  // UTF-8 is text
        {"\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x98\x80", "\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x98\x80"},
        {"cut\xc3", "cut\\xC3"},                       // a sequence cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                    // an overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // an encoded surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
        {"a\\b", "a\\b"},
        {"\xff\xfe\x80", "\\xFF\\xFE\\x80"},
    };
    for (const Case& c : cases) {
        const QString text = PathText(c.bytes);
        EXPECT_EQ(PathBytes(text), c.bytes) << c.readable;
        EXPECT_EQ(ReadablePath(text), QString::fromUtf8(c.readable)) << c.readable;
    }
}

class FolderWalkTest : public ::testing::Test {
protected:
    // Qt's own clean-up cannot name what these tests make.
    void TearDown() override { std::filesystem::remove_all(PathBytes(Dir()).toStdString()); }
    [[nodiscard]] QString Dir() const { return t.env.DataDir(); }
    static void MakeFile(const QByteArray& path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ::close(fd);
    }
    apptest::AppTestEnv t;
};

// The names an old station's archive brings, a backslash, a hidden file and links: each is met once,
// described as itself (a link is not followed), in byte order.
TEST_F(FolderWalkTest, AListingMeetsEveryEntryWhateverItsName) {
    const QByteArray dir = PathBytes(Dir()) + "/walk";
    ASSERT_EQ(::mkdir(dir.constData(), 0700), 0);
    MakeFile(dir +
             "/7-Ren\xe9"
             "e M\xfcller-20231105.trc");
    MakeFile(dir + "/a\\b.trc");
    MakeFile(dir + "/.hidden");
    ASSERT_EQ(::mkdir((dir + "/M\xfcnchen").constData(), 0700), 0);
    ASSERT_EQ(::symlink("/nowhere", (dir + "/dangling").constData()), 0);
    ASSERT_EQ(::symlink(dir.constData(), (dir + "/to-self").constData()), 0);

    std::vector<FolderEntry> entries;
    QString why;
    ASSERT_TRUE(ListFolder(PathText(dir), entries, &why)) << why.toStdString();
    QStringList seen;
    for (const FolderEntry& e : entries)
        seen << ReadablePath(e.sName) + (e.IsFile() ? "" : e.IsFolder() ? "/" : e.IsLink() ? "@" : "?");
    EXPECT_EQ(seen, QStringList({".hidden", "7-Ren\\xE9e M\\xFCller-20231105.trc", "M\\xFCnchen/", "a\\b.trc",
                                 "dangling@", "to-self@"}));
    // The names taken from the listing reach their entries.
    for (const FolderEntry& e : entries) {
        struct stat st {};
        EXPECT_EQ(::lstat(PathBytes(PathText(dir) + u'/' + e.sName).constData(), &st), 0)
            << ReadablePath(e.sName).toStdString();
    }
    // A folder link is not listed through.
    EXPECT_FALSE(ListFolder(PathText(dir + "/to-self"), entries, &why));
    EXPECT_FALSE(ListFolder(PathText(dir + "/missing"), entries, &why));
    EXPECT_FALSE(why.isEmpty());
}

// A folder reached through a link, or through a name that is no text, is the same folder.
TEST_F(FolderWalkTest, AFolderIsKnownByWhatItIsNotByThePathThatReachedIt) {
    const QString real = Dir() + QStringLiteral("/archive");
    ASSERT_TRUE(QDir().mkpath(real + "/2024"));
    ASSERT_EQ(::symlink(PathBytes(real).constData(), PathBytes(Dir() + "/share").constData()), 0);
    ASSERT_EQ(::symlink(PathBytes(real).constData(), (PathBytes(Dir()) + "/\xe9").constData()), 0);
    const auto id = IdOf(real, true);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(IdOf(Dir() + "/share", true), id);
    EXPECT_EQ(IdOf(PathText(PathBytes(Dir()) + "/\xe9"), true), id);
    EXPECT_EQ(IdOf(Dir() + "/share/2024/..", true), id);
    EXPECT_NE(IdOf(Dir() + "/share", false), id);  // the link itself
    EXPECT_NE(IdOf(real + "/2024", true), id);
    EXPECT_FALSE(IdOf(Dir() + "/missing", true).has_value());
}

}  // namespace
