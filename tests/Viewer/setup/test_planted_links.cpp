// The archive and program folders may be written by other accounts: a link planted where the
// viewer writes (Users.100, the embedded database, the signature folder and pictures, db.cfg, the
// login log) is replaced or refused, never written through, and no mode changes outside.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include "Viewer/setup/SignaturePicture.h"
#include "tests/Viewer/setup/UserFixture.h"
#include "tests/support/FileMode.h"
#include "tests/support/PlantedLink.h"
#include "tests/support/QStringPrint.h"

namespace {

using testsupport::FileMode;
using testsupport::LinkKind;
using testsupport::PlantedLink;

class PlantedLinks : public usertest::Users, public ::testing::WithParamInterface<LinkKind> {
protected:
    [[nodiscard]] QString Outside() const {
        const QString dir = env.Root() + "/outside";
        QDir().mkpath(dir);
        return dir;
    }
    [[nodiscard]] QString Archive() const { return env.DataDir() + "/fmfiles"; }
    // A first start makes the archive, the database and a user; then the station is closed.
    void Prepare() {
        Start(true);
        ASSERT_EQ(users->AddEx(User("Zoe", "z")), 1);
        TearDown();
    }
    static void StoreSignature(const QString& target) {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::white);
        (void)signature::Store(picture, target, QStringLiteral("test"));
    }
    [[nodiscard]] static bool RegularFileOfOneName(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
               st.st_nlink == 1;
    }
};

TEST_P(PlantedLinks, AtTheFilesTheViewerWritesNothingOutsideChanges) {
    Prepare();
    const LinkKind kind = GetParam();
    const QString cfg = env.ProgramDir() + "/db.cfg";
    std::vector<PlantedLink> links = {
        PlantedLink::Plant(kind, Archive() + "/Users.100", Outside() + "/users"),
        PlantedLink::Plant(kind, Archive() + "/Signature/Zoe.bmp", Outside() + "/zoe.bmp"),
        PlantedLink::Plant(kind, env.ProgramDir() + "/login.log", Outside() + "/login"),
    };
    if (kind != LinkKind::kDangling) {
        // The start rewrites the database's line of db.cfg when it names another file.
        QByteArray text = usertest::FileBytes(cfg);
        text.replace("exam.sqlite", "old.sqlite");
        links.push_back(PlantedLink::Plant(kind, cfg, Outside() + "/cfg", text));
    }
    Start(true);
    ASSERT_TRUE(database->bInitOK);
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    ASSERT_EQ(users->Login("Anna", "a"), 0);
    StoreSignature(users->GetSignatureFile("Zoe"));
    for (const PlantedLink& l : links) {
        EXPECT_EQ(l.Changed(), QString()) << l.at.toStdString();
        EXPECT_TRUE(RegularFileOfOneName(l.at))
            << "replaced by the program's own file: " << l.at.toStdString();
        EXPECT_EQ(FileMode(l.at), 0600) << l.at.toStdString();
    }
    EXPECT_TRUE(usertest::FileBytes(env.ProgramDir() + "/db.cfg").contains("exam.sqlite"));
}

// db.cfg is needed to start: a dangling link there ends the start without making its target.
TEST_F(PlantedLinks, ADanglingLinkAtTheConnectionFileMakesNoTarget) {
    const PlantedLink l =
        PlantedLink::Plant(LinkKind::kDangling, env.ProgramDir() + "/db.cfg", Outside() + "/cfg");
    Start(true);
    EXPECT_FALSE(database->bInitOK);
    EXPECT_EQ(l.Changed(), QString());
}

// The embedded database is written in place: a symbolic link there is never opened, and a file with
// other names is made a private copy before the first write.
TEST_P(PlantedLinks, AtTheEmbeddedDatabaseNothingOutsideChanges) {
    Prepare();
    const LinkKind kind = GetParam();
    const QString file = Archive() + "/exam.sqlite";
    const QByteArray bytes = usertest::FileBytes(file);
    const PlantedLink l = PlantedLink::Plant(kind, file, Outside() + "/exam", bytes);
    Start(true);
    const int32_t added = users->AddEx(User("Anna", "a"));
    EXPECT_EQ(l.Changed(), QString());
    if (kind == LinkKind::kHard) {
        EXPECT_EQ(added, 1) << "the private copy is the database";
        EXPECT_TRUE(RegularFileOfOneName(file));
        EXPECT_EQ(FileMode(file), 0600);
    } else {
        EXPECT_NE(added, 1) << "a link is not taken for the database";
        EXPECT_EQ(FileMode(l.target), l.mode);
    }
}

// A signature folder that is a link is neither made owner-only, nor walked, nor written into.
TEST_P(PlantedLinks, TheSignatureFolderAsALinkIsNotEnteredNorChanged) {
    const LinkKind kind = GetParam();
    if (kind == LinkKind::kHard) GTEST_SKIP() << "a folder has no hard links";
    Prepare();
    const QString folder = Archive() + "/Signature";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString outside = Outside() + "/pictures";
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0755), 0);
    const PlantedLink picture =
        PlantedLink::Plant(LinkKind::kSymbolic, outside + "/Eva.bmp", outside + "/eva");
    if (kind == LinkKind::kDangling) ASSERT_TRUE(QDir(outside).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(folder).constData()), 0);
    const QStringList before =
        QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    Start(true);
    StoreSignature(users->GetSignatureFile("Zoe"));
    if (kind == LinkKind::kDangling) {
        EXPECT_EQ(FileMode(outside), -1) << "the link's target was made";
        return;
    }
    EXPECT_EQ(FileMode(outside), 0755);
    EXPECT_EQ(picture.Changed(), QString());
    EXPECT_EQ(FileMode(outside + "/eva"), 0644);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before)
        << "a signature was written into the link's target";
}

// The user editor's steps remove and rename a user's picture after each add, rename, delete and
// dropped picture: with the signature folder a link to another folder holding pictures of those
// names, none of them is removed or renamed there.
class SignatureFolderLink : public usertest::Users {};

TEST_F(SignatureFolderLink, LosesNoFileOfItsTargetToTheUserEditor) {
    Start(true);
    ASSERT_EQ(users->AddEx(User("Zoe", "z")), 1);
    TearDown();
    const QString folder = env.DataDir() + "/fmfiles/Signature";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString other = env.Root() + "/other";
    ASSERT_TRUE(QDir().mkpath(other));
    const QStringList names{"Zoe.bmp", "Ann.bmp", "Eva.bmp", "Bob.bmp", "Kim.bmp"};
    for (const QString& n : names) {
        QFile f(other + u'/' + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(n.toLatin1());
    }
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(folder).constData()), 0);

    Start(true);
    ASSERT_EQ(users->AddEx(User("Eva", "e")), 1);
    ASSERT_EQ(users->AddEx(User("Bob", "b")), 1);
    QString sOld = "Zoe";
    ASSERT_EQ(users->EditEx(User("Ann", "z"), sOld), 1);
    ASSERT_EQ(users->DelEx("Bob"), 1);
    (void)users->SaveSignature("Eva", signature::Edit{signature::Edit::kDrop, {}, {}});
    QStringList now = QDir(other).entryList(QDir::Files);
    now.sort();
    QStringList want = names;
    want.sort();
    EXPECT_EQ(now, want);
    for (const QString& n : names) EXPECT_EQ(usertest::FileBytes(other + u'/' + n), n.toLatin1()) << n.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedLinks,
                         ::testing::Values(LinkKind::kSymbolic, LinkKind::kHard, LinkKind::kDangling),
                         [](const auto& info) { return std::string(testsupport::LinkKindName(info.param)); });

}  // namespace
